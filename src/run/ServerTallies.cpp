// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTallies.h"

#include "run/Agreement.h"

void ServerTallies::Add(std::size_t server, const OffsetAndDelay& figures) {
    if (server >= m_servers.size()) m_servers.resize(server + 1);
    m_servers[server].tally.Add(figures);
    m_servers[server].offsets.push_back(figures.offset);
}

const RunTally& ServerTallies::Of(std::size_t server) const {
    static const RunTally kNone;
    return server < m_servers.size() ? m_servers[server].tally : kNone;
}

double ServerTallies::MedianOffset(std::size_t server) const {
    return server < m_servers.size() ? Median(m_servers[server].offsets) : 0;
}

std::vector<bool> ServerTallies::Disagreeing(std::size_t servers) const {
    std::vector<double> medians;
    std::vector<std::size_t> answered;
    for (std::size_t server = 0; server < servers && server < m_servers.size(); ++server) {
        if (m_servers[server].offsets.empty()) continue;
        medians.push_back(Median(m_servers[server].offsets));
        answered.push_back(server);
    }
    std::vector<bool> disagreeing(servers, false);
    const std::vector<bool> judged = ::Disagreeing(medians);
    for (std::size_t i = 0; i < answered.size(); ++i) disagreeing[answered[i]] = judged[i];
    return disagreeing;
}
