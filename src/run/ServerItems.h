// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The servers a server box or a command line names.

#include <string>
#include <vector>

/// The items of `text`: separated by spaces or commas, in their order, empty items left
/// out and an item given again kept once. Names, IPv4 and IPv6 literals (bare or in
/// brackets) hold neither, so each stays whole.
std::vector<std::string> ServerItems(const std::string& text);
