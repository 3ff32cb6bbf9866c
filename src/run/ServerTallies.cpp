// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTallies.h"

#include "run/Agreement.h"

// Keeps a tally and a running median per server index, in a vector that grows on demand. Add feeds
// the offset to both, while Matched changes only the answer count, so a server can have answers
// but no median.
void ServerTallies::Add(std::size_t server, const OffsetAndDelay& figures) {
    if (server >= m_servers.size()) m_servers.resize(server + 1);
    m_servers[server].tally.Add(figures);
    m_servers[server].offsets.Add(figures.offset);
}

void ServerTallies::Matched(std::size_t server, std::uint64_t answers) {
    if (server >= m_servers.size()) m_servers.resize(server + 1);
    m_servers[server].tally.Matched(answers);
}

const RunTally& ServerTallies::Of(std::size_t server) const {
    // Static, so the returned reference outlives the call. One into m_servers is invalidated when
    // Add or Matched makes the vector reallocate.
    static const RunTally kNone;
    return server < m_servers.size() ? m_servers[server].tally : kNone;
}

double ServerTallies::MedianOffset(std::size_t server) const {
    return server < m_servers.size() ? m_servers[server].offsets.Median() : 0;
}

std::vector<bool> ServerTallies::Disagreeing(std::size_t servers) const {
    std::vector<double> medians;
    std::vector<std::size_t> answered;
    for (std::size_t server = 0; server < servers && server < m_servers.size(); ++server) {
        // Without offsets Median gives 0, which would be compared as if it were measured.
        if (m_servers[server].offsets.Count() == 0) continue;
        medians.push_back(m_servers[server].offsets.Median());
        answered.push_back(server);
    }
    std::vector<bool> disagreeing(servers, false);
    const std::vector<bool> judged = ::Disagreeing(medians);
    // Maps positions back to servers: if only 0 and 2 have offsets, judged[1] belongs to server 2.
    for (std::size_t i = 0; i < answered.size(); ++i) disagreeing[answered[i]] = judged[i];
    return disagreeing;
}

std::size_t ServerTallies::Bytes() const {
    std::size_t bytes = m_servers.capacity() * sizeof(Server);
    for (const Server& server : m_servers) bytes += server.offsets.Bytes();
    return bytes;
}
