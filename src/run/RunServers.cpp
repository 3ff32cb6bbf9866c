// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunServers.h"

#include <algorithm>

#include "platform/HostPort.h"

// Expands the items into servers, in item order, from addresses already resolved; nothing is
// looked up here.
std::vector<RunServer> ServersOf(const std::vector<std::string>& items,
                                 const std::map<std::string, std::vector<NetAddress>>& addresses) {
    std::vector<RunServer> servers;
    for (const std::string& item : items) {
        HostPort host;
        std::string refused;
        const bool split = SplitHostPort(item, host, refused);
        const auto found = split ? addresses.find(host.host) : addresses.end();
        // An item that does not split, or whose host has no addresses, is queried as typed.
        if (found == addresses.end() || found->second.empty()) {
            servers.push_back(RunServer{item, item, item});
            continue;
        }
        std::vector<std::string> texts;
        for (const NetAddress& address : found->second) {
            std::string text = address.Text();
            // Duplicates are dropped within one item only: two items sharing an address each keep
            // it.
            if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
            servers.push_back(RunServer{item, JoinHostPort(text, host.port), item + " (" + text + ")"});
            // Moved last, as the line above still reads it.
            texts.push_back(std::move(text));
        }
    }
    return servers;
}
