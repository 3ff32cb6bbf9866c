// SPDX-License-Identifier: GPL-3.0-or-later
#include "NtsClient.h"

#include <utility>

#include "nts/KeRecords.h"
#include "platform/HostPort.h"

NtsClient::NtsClient(RequestSender& sender, Resolver& resolver, ResolverPool& pool)
    : m_sender(sender), m_resolver(resolver), m_share(pool), m_names(resolver, m_share) {}

void NtsClient::Begin() {
    m_settings = m_next;
    // Each run shows its own exchanges; outcomes of an earlier run's find no server.
    m_servers.clear();
}

void NtsClient::Stop() {
    for (auto& [index, server] : m_servers) server.waiting = 0;
}

void NtsClient::Query(const std::string& server, int index) {
    Server& state = m_servers[index];
    if (state.host.empty()) {
        // With NTS a port in the server's text ("name:4461") is the key exchange's.
        HostPort given;
        std::string refused;
        if (!SplitHostPort(server, given, refused)) given = HostPort{server, kNTPPort};
        state.port = NamesPort(given.port) ? given.port : m_settings.port;
        NetAddress literal;
        // The certificate names an address as the address's own text, without brackets.
        state.host = NetAddress::Parse(given.host, literal) ? literal.Unmapped().Text() : given.host;
    }
    ++state.waiting;
    if (state.exchanging || state.resolving) return;
    if (state.session == nullptr || !state.addressKnown) return StartExchange(state);
    SendWaiting(state, index);
}

void NtsClient::StartExchange(Server& server) {
    server.session.reset();
    server.addressKnown = false;
    server.exchanging = true;
    server.tag = m_nextTag++;
    KeRequest request;
    request.tag = server.tag;
    request.host = server.host;
    request.port = server.port;
    request.caFile = m_settings.caFile;
    request.resolver = &m_resolver;
    ++m_busy;
    StartKeyExchange(std::move(request), m_exchanges);
}

void NtsClient::SendWaiting(Server& server, int index) {
    while (server.waiting > 0) {
        if (!m_sender.SendNts(server.ntpAddress, index, *server.session)) return StartExchange(server);
        --server.waiting;
    }
}

void NtsClient::GiveUpWaiting(Server& server, int index) {
    for (; server.waiting > 0; --server.waiting) m_failed.push_back(RequestSender::Failure{index, NetAddress(), kNoKeyExchange});
}

std::vector<std::shared_ptr<const NtsExchangeReport>> NtsClient::OnExchanged(const timespec& now) {
    std::vector<std::shared_ptr<const NtsExchangeReport>> reports;
    for (KeOutcome& outcome : m_exchanges->Take()) {
        auto found = m_servers.begin();
        while (found != m_servers.end() && !(found->second.exchanging && found->second.tag == outcome.tag)) ++found;
        // An exchange of an earlier run is of no use and no longer shown.
        if (found == m_servers.end()) {
            --m_busy;
            continue;
        }
        const int index = found->first;
        Server& server = found->second;
        server.exchanging = false;
        auto report = std::make_shared<NtsExchangeReport>();
        report->time = now;
        report->line = KeLine(outcome);
        if (outcome.Ok()) {
            server.session = std::make_unique<NtsSession>(outcome);
            NetAddress address;
            if (NetAddress::Parse(outcome.ntpServer, address)) {
                address = address.Unmapped();
                address.SetPort(outcome.ntpPort);
                server.ntpAddress = address;
                server.addressKnown = true;
                SendWaiting(server, index);
            } else if (m_names.Start(outcome.ntpServer)) {
                server.resolving = true;
                ++m_busy;
            } else {
                GiveUpWaiting(server, index);
            }
        } else {
            GiveUpWaiting(server, index);
        }
        // The keys stay with the session; the report keeps the figures.
        outcome.keys.reset();
        outcome.cookies.clear();
        report->outcome = std::move(outcome);
        reports.push_back(std::move(report));
        // Busy until the requests that waited have left.
        --m_busy;
    }
    return reports;
}

void NtsClient::OnNamesResolved() {
    for (const HostLookups::Result& result : m_names.Collect()) {
        for (auto& [index, server] : m_servers) {
            if (!server.resolving || server.session == nullptr || server.session->NtpServer() != result.name) continue;
            server.resolving = false;
            if (!result.found) {
                GiveUpWaiting(server, index);
                continue;
            }
            server.ntpAddress = result.addresses.front().Unmapped();
            server.ntpAddress.SetPort(server.session->NtpPort());
            server.addressKnown = true;
            SendWaiting(server, index);
        }
        --m_busy;
    }
}

std::shared_ptr<const NtsAnswerReport> NtsClient::Accept(const std::uint8_t* data, std::size_t size,
                                                         const NtsRequestState& state, int index) {
    const auto found = m_servers.find(index);
    NtsSession* session = found != m_servers.end() ? found->second.session.get() : nullptr;
    const NtsAnswerCheck check = session != nullptr ? session->Accept(data, size, state) : CheckNtsAnswer(data, size, state);
    const std::size_t left = session != nullptr ? session->CookiesLeft() : 0;
    const std::uint16_t aead = session != nullptr ? session->Aead() : kAeadAesSivCmac256;
    auto report = std::make_shared<NtsAnswerReport>();
    report->line = NtsAnswerLine(check, left);
    report->fields = ListExtensionFields(data, size);
    report->record = RecordOf(check, state, aead, left);
    return report;
}
