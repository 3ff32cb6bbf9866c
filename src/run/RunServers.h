// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The servers a run sends to, and how it names them.

#include <map>
#include <string>
#include <vector>

#include "platform/NetAddress.h"

/// One server of a run.
struct RunServer {
    std::string given;  ///< the item of the server text it comes from
    std::string query;  ///< where its requests go: the item, or one of the addresses of a name
    std::string label;  ///< how the run names it: the item, or "item (address)"
};

/// The servers `items` stand for: each item one server, except an item whose host
/// `addresses` has addresses for, which stands for one server per address, in the
/// resolver's order, each address once, asked on the item's port.
std::vector<RunServer> ServersOf(const std::vector<std::string>& items,
                                 const std::map<std::string, std::vector<NetAddress>>& addresses);
