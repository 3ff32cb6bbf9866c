// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The servers a server box or a command line names.

#include <optional>
#include <string>
#include <vector>

/// The items of `text`: separated by spaces or commas, in their order, empty items left
/// out and an item given again kept once. Names, IPv4 and IPv6 literals (bare or in
/// brackets) and their ports (SplitHostPort) hold neither, so each stays whole.
std::vector<std::string> ServerItems(const std::string& text);

/// Why `text` cannot be run: the first item whose port is not a number from 1 to 65535,
/// that has no host before its port, or whose brackets do not close, in one sentence;
/// nothing when every item can be asked.
std::optional<std::string> ServerTextError(const std::string& text);
