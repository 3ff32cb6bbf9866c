// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueryRun.h"

#include <algorithm>

#include "platform/HostPort.h"
#include "run/ServerItems.h"

void QueryRun::Start(const std::string& text, bool allAddresses, UINT repeat, UINT delayMs) {
    m_items = ServerItems(text);
    if (m_items.empty()) m_items = {text};
    m_remaining = repeat;
    m_ticks = 0;
    m_servers.clear();
    m_addresses.clear();
    m_awaited.clear();
    // Numbered from 1; 0 is no run's.
    ++m_number;
    m_delayMs = delayMs;
    m_book.reset();
    m_figures.Start(m_number);
    // The last run ends here: nothing waits for its names any more, while this one's
    // servers may still be looked up.
    m_endpoint.StopRun();
    if (allAddresses) {
        for (const std::string& item : m_items) {
            HostPort server;
            std::string refused;
            NetAddress literal;
            // A name no worker is free for now stays one server; a name given with several
            // ports is looked up once.
            if (SplitHostPort(item, server, refused) && !NetAddress::Parse(server.host, literal) &&
                std::find(m_awaited.begin(), m_awaited.end(), server.host) == m_awaited.end() &&
                m_lookups.Start(server.host))
                m_awaited.push_back(server.host);
        }
    }
    m_giveUpAt = std::chrono::steady_clock::now() + QueryPatience(delayMs);
    FixServers();
}

bool QueryRun::FixServers() {
    if (m_book) return true;
    for (HostLookups::Result& result : m_lookups.Collect()) {
        const auto awaited = std::find(m_awaited.begin(), m_awaited.end(), result.name);
        if (awaited == m_awaited.end()) continue;
        m_awaited.erase(awaited);
        m_addresses[result.name] = result.found ? std::move(result.addresses) : std::vector<NetAddress>();
    }
    if (!m_awaited.empty() && std::chrono::steady_clock::now() < m_giveUpAt) return false;
    m_awaited.clear();
    m_servers = ServersOf(m_items, m_addresses);
    std::vector<std::string> given;
    for (const RunServer& server : m_servers) given.push_back(server.given);
    m_book = std::make_shared<const RunBook>(m_number, std::move(given), m_delayMs, m_addresses);
    m_endpoint.BeginRun(m_book);
    m_figures.Fix(m_book);
    return true;
}

std::optional<std::size_t> QueryRun::Tick() {
    if (m_remaining == 0) return std::nullopt;
    if (!FixServers()) return 0;
    --m_remaining;
    ++m_ticks;
    for (std::size_t index = 0; index < m_servers.size(); ++index)
        m_endpoint.Query(m_servers[index].query, static_cast<int>(index));
    return m_servers.size();
}

void QueryRun::Stop() {
    m_remaining = 0;
    m_awaited.clear();
    m_endpoint.StopRun();
}

void QueryRun::Clear() {
    Stop();
    m_figures.Start(0);
}
