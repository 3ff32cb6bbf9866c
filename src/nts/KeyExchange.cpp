// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyExchange.h"

#include <thread>
#include <vector>

#include "KeRecords.h"
#include "TlsChannel.h"
#include "platform/Resolver.h"

namespace {

// Runs one key exchange as a chain of steps over a single TlsChannel: connect, handshake, request
// out, records in, keys exported. Each step yields a KeFailure, and RunKeyExchange goes on only
// while that is None, so the outcome names the step that stopped it. StartKeyExchange does the
// same on a detached thread and delivers the outcome through the shared results.
constexpr char kExporterLabel[] = "EXPORTER-network-time-security";

// There is no default case, so a compiler can warn when a new KeProblem is not mapped; the return
// at the end serves values outside the enumeration.
KeFailure FailureOf(KeProblem problem) {
    switch (problem) {
        case KeProblem::None: return KeFailure::None;
        case KeProblem::ServerError: return KeFailure::ServerError;
        case KeProblem::ServerWarning: return KeFailure::ServerWarning;
        case KeProblem::UnknownCritical: return KeFailure::UnknownCritical;
        case KeProblem::NoNtpV4: return KeFailure::NoNtpV4;
        case KeProblem::NoCommonAead: return KeFailure::NoCommonAead;
        case KeProblem::NoCookies: return KeFailure::NoCookies;
        case KeProblem::Malformed: return KeFailure::Malformed;
        case KeProblem::TooLarge: return KeFailure::TooLarge;
    }
    return KeFailure::Malformed;
}

/// The keys for NTPv4 with AEAD_AES_SIV_CMAC_256: the exporter's context is the protocol,
/// the algorithm and 0 for client-to-server, 1 for server-to-client.
bool ExportKeys(TlsChannel& channel, NtsKeys& keys) {
    // The bytes are 00 00 00 0F 00: two 16-bit numbers, high byte first, then the direction. Both
    // numbers fit the low byte; one above 255 would need its high byte filled in as well.
    std::uint8_t context[5] = {0, kNextProtocolNtpV4, 0, kAeadAesSivCmac256, 0};
    if (!channel.Export(kExporterLabel, context, sizeof context, keys.c2s.data(), keys.c2s.size())) return false;
    // Only the direction byte changes. With the same context the exporter would give the same key
    // for both directions.
    context[4] = 1;
    return channel.Export(kExporterLabel, context, sizeof context, keys.s2c.data(), keys.s2c.size());
}

/// Connects to the first of the host's addresses that takes the connection.
KeFailure ConnectTo(const KeRequest& request, TlsChannel& channel, NetAddress& connected, std::string& detail) {
    std::vector<NetAddress> addresses;
    NetAddress literal;
    // A literal address goes straight into the list without asking the resolver.
    if (NetAddress::Parse(request.host, literal))
        addresses.push_back(literal);
    else if (!(request.resolver != nullptr ? *request.resolver : SystemResolver())
                  .HostByName(request.host, AF_UNSPEC, addresses) ||
             addresses.empty())
        return KeFailure::NameNotFound;
    KeFailure failure = KeFailure::NameNotFound;
    for (NetAddress address : addresses) {
        // Sets the port on the loop's own copy, which is also what `connected` receives.
        address.SetPort(request.port);
        failure = channel.Connect(address, detail);
        if (failure == KeFailure::None) {
            connected = address;
            break;
        }
        // The channel has one deadline for the whole exchange, so a timeout ends the search. Any
        // other failure moves on to the next address, and the last one tried is what gets
        // reported.
        if (failure == KeFailure::TimedOut) break;
    }
    return failure;
}

/// The exchange after the connection: request out, records in, keys exported.
KeFailure Exchange(TlsChannel& channel, KeOutcome& outcome) {
    const std::vector<std::uint8_t> request = BuildKeRequest();
    KeFailure failure = channel.Write(request.data(), request.size(), outcome.detail);
    if (failure != KeFailure::None) return failure;

    KeResponseParser parser;
    std::uint8_t buffer[4096];
    while (parser.CurrentState() == KeResponseParser::State::NeedMore) {
        const long got = channel.Read(buffer, sizeof buffer, failure, outcome.detail);
        if (got < 0) return failure;
        // The stream ended while the parser still wanted bytes, so even cookies already parsed are
        // not used.
        if (got == 0) {
            outcome.detail = "before the end of its answer";
            return KeFailure::ClosedEarly;
        }
        parser.Feed(buffer, static_cast<std::size_t>(got));
    }
    if (parser.CurrentState() == KeResponseParser::State::Failed) {
        outcome.code = parser.Code();
        outcome.detail = parser.Detail();
        return FailureOf(parser.Problem());
    }
    // Reached only with a complete response, which has settled the protocol and algorithm that the
    // exporter's context names. The outcome gets keys and cookies only after the export succeeds.
    auto keys = std::make_shared<NtsKeys>();
    if (!ExportKeys(channel, *keys)) {
        outcome.detail = "the keys cannot be exported";
        return KeFailure::Tls;
    }
    const KeResponse& response = parser.Response();
    outcome.keys = std::move(keys);
    outcome.aead = response.aead;
    outcome.cookies = response.cookies;
    // Without a name from the server, the connected address that RunKeyExchange stored beforehand
    // stays.
    if (!response.ntpServer.empty()) outcome.ntpServer = response.ntpServer;
    outcome.ntpPort = response.ntpPort;
    return KeFailure::None;
}

}  // namespace

KeOutcome RunKeyExchange(const KeRequest& request) {
    const auto start = TlsChannel::Clock::now();
    KeOutcome outcome;
    outcome.tag = request.tag;
    outcome.host = request.host;
    outcome.port = request.port;
    outcome.timeLimit = request.timeLimit;

    // The deadline counts from before the name lookup, so a lookup of 2 s leaves 3 s of a 5 s
    // limit for the rest.
    TlsChannel channel(start + request.timeLimit);
    NetAddress connected;
    outcome.failure = ConnectTo(request, channel, connected, outcome.detail);
    if (outcome.Ok()) {
        outcome.ntpServer = connected.Text();
        outcome.failure = channel.Handshake(request.host, request.caFile, outcome);
    }
    if (outcome.Ok()) outcome.failure = Exchange(channel, outcome);
    outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TlsChannel::Clock::now() - start);
    return outcome;
}

void StartKeyExchange(KeRequest request, std::shared_ptr<WorkerResults<KeOutcome>> results) {
    // Taken on the calling thread, before the new one exists, so there is no gap in which the
    // caller could let the resolver go.
    std::shared_ptr<void> hold = (request.resolver != nullptr ? *request.resolver : SystemResolver()).Hold();
    // Everything is moved into the thread's function: it is detached, and a reference to a local
    // of this function would dangle.
    std::thread([request = std::move(request), results = std::move(results), hold = std::move(hold)]() {
        results->Put(RunKeyExchange(request));
    }).detach();
}
