// SPDX-License-Identifier: GPL-3.0-or-later
#include "RequestSender.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "endpoint/Marker.h"
#include "ntp/NTPPacket.h"
#include "platform/ClockPrecision.h"
#include "platform/HostPort.h"
#include "time/NTPClock.h"
#include "time/TimeConstants.h"

namespace {

/// The bits of a fraction word worth less than 2^`precision` seconds: all of them at precision 0.
std::uint32_t BitsBelow(std::int8_t precision) {
    const int bits = 32 + std::clamp<int>(precision, kFinestClockPrecision, 0);
    return bits >= 32 ? 0xFFFFFFFFU : (1U << bits) - 1U;
}
/// A client request of version 4, no leap warning.
constexpr unsigned char kNtsRequestFirstByte = 0x23;

}  // namespace

RequestSender::RequestSender(CAsyncSocket& socket, CAsyncSocket& socket6, SystemClock& clock, Resolver& resolver,
                             ResolverPool::Share& runNames, SendFailures& failures,
                             const std::atomic<bool>& fine, std::int8_t precision)
    : m_socket(socket),
      m_socket6(socket6),
      m_clock(clock),
      m_failures(failures),
      m_fine(fine),
      m_belowPrecision(BitsBelow(precision)),
      m_names(resolver, runNames) {}

void RequestSender::Query(const std::string& server, int index) {
    HostPort target;
    std::string refused;
    // A port out of range names no server; the dialog and the command line refuse it first.
    if (!SplitHostPort(server, target, refused)) {
        m_failed.push_back(Failure{index, NetAddress(), 0});
        return;
    }
    NetAddress address;
    if (NetAddress::Parse(target.host, address)) return SendRequest(address, target.port, index);
    const auto known = m_runAddresses.find(target.host);
    if (known != m_runAddresses.end()) {
        if (known->second) return SendRequest(*known->second, target.port, index);
        m_failed.push_back(Failure{index, NetAddress(), 0});
        return;
    }

    // Every worker busy with names that do not come: this one cannot even be asked for.
    if (!m_names.Start(target.host)) {
        m_failed.push_back(Failure{index, NetAddress(), 0});
        return;
    }
    const auto patience = m_book ? m_book->Patience() : QueryPatience(0);
    m_waiting.push_back(WaitingQuery{target.host, target.port, index, std::chrono::steady_clock::now() + patience});
    ArmPatience();
}

void RequestSender::BeginRun(std::shared_ptr<const RunBook> book) {
    // A name is trusted for one run only; the next run asks the resolver again, unless it
    // looked the name up itself before it began.
    m_runAddresses.clear();
    for (const auto& [name, addresses] : book->names)
        m_runAddresses[name] = addresses.empty() ? std::nullopt : std::optional<NetAddress>(addresses.front());
    // A request of an earlier run still waiting for its name would carry an index of that run.
    m_waiting.clear();
    ArmPatience();
    // A late answer to an earlier run answers none of this one's requests.
    m_sent.Begin(book->number, book->AnswerWindow());
    m_book = std::move(book);
}

void RequestSender::StopRun() {
    m_waiting.clear();
    ArmPatience();
}

NTPBuffer RequestSender::NewRequest() {
    const bool fine = m_fine.load();
    for (;;) {
        // The clock is read just before sending, so the request's timestamp says when it
        // leaves and not how long its name took.
        const timespec now = m_clock.ReadTimespec();
        const NTPBuffer packet = fine ? FineRequest(now) : MillisecondRequest(now);
        NTPTimestamp transmit;
        std::memcpy(&transmit, packet.data() + offsetof(NTPPacket, transmit), sizeof transmit);
        // Unique among the requests that can be answered, and never the marker of our own
        // server messages.
        if (!m_sent.Holds(transmit) && std::memcmp(&transmit.fraction, kServerMarker, sizeof kServerMarker) != 0)
            return packet;
    }
}

NTPBuffer RequestSender::MillisecondRequest(const timespec& now) {
    const auto milliseconds = static_cast<std::uint16_t>(now.tv_nsec / kNanosecondsPerMillisecond);
    return BuildClientRequest(NTPTimeFromUnix(now.tv_sec, milliseconds), m_random.Below(kFractionPerMillisecond));
}

NTPBuffer RequestSender::FineRequest(const timespec& now) {
    const NTPTimestamp reading = EncodeReading(now, true);
    NTPTimestamp transmit = reading;
    // Below the clock's precision the reading says nothing: random bits take its place.
    const std::uint32_t random = m_belowPrecision == 0xFFFFFFFFU ? m_random.Below(0xFFFFFFFFU)
                                                                : m_random.Below(m_belowPrecision + 1U);
    transmit.fraction = htonl((ntohl(reading.fraction) & ~m_belowPrecision) | random);
    return BuildClientRequest(reading, transmit);
}

void RequestSender::SendRequest(NetAddress address, unsigned short port, int index) {
    // The IPv6 socket keeps to IPv6: an IPv4-mapped address goes over IPv4, whence its
    // answers come.
    address = address.Unmapped();
    address.SetPort(port);
    const NTPBuffer packet = NewRequest();
    Send(address, index, packet, packet.data(), kNTPHeaderLength, std::nullopt);
}

bool RequestSender::SendNts(NetAddress address, int index, NtsSession& session) {
    address = address.Unmapped();
    NTPBuffer packet = NewRequest();
    // Extension fields come with version 4.
    packet[0] = kNtsRequestFirstByte;
    NtsRequestState state;
    const auto datagram = session.Request(packet.data(), state);
    if (!datagram) return false;
    Send(address, index, packet, datagram->data(), static_cast<int>(datagram->size()), std::move(state));
    return true;
}

void RequestSender::Send(const NetAddress& address, int index, const NTPBuffer& packet, const std::uint8_t* data,
                         int size, std::optional<NtsRequestState> nts) {
    CAsyncSocket& socket = address.IsV6() ? m_socket6 : m_socket;
    if (socket.SendTo(data, size, address.Sockaddr(), address.Length()) == size) {
        m_failures.Succeeded();
        if (index >= 0 && m_book) {
            NTPTimestamp transmit;
            std::memcpy(&transmit, packet.data() + offsetof(NTPPacket, transmit), sizeof transmit);
            m_sent.Remember(address, transmit, index, std::chrono::steady_clock::now(), std::move(nts));
        }
        return;
    }
    const int cause = errno;
    m_failures.Failed("cannot send a request", socket.m_hSocket != INVALID_SOCKET);
    // Not counted as sent: the report says why.
    m_failed.push_back(Failure{index, address, cause != 0 ? cause : EIO});
}

void RequestSender::OnNamesResolved() {
    for (const HostLookups::Result& result : m_names.Collect()) {
        m_runAddresses[result.name] =
            result.found ? std::optional<NetAddress>(result.addresses.front()) : std::nullopt;
        // Requests leave in the order they were made.
        auto waiting = m_waiting.begin();
        while (waiting != m_waiting.end()) {
            if (waiting->server != result.name) {
                ++waiting;
                continue;
            }
            if (result.found)
                SendRequest(result.addresses.front(), waiting->port, waiting->index);
            else
                m_failed.push_back(Failure{waiting->index, NetAddress(), 0});
            waiting = m_waiting.erase(waiting);
        }
    }
    ArmPatience();
}

void RequestSender::OnPatienceOver() {
    const auto now = std::chrono::steady_clock::now();
    auto waiting = m_waiting.begin();
    while (waiting != m_waiting.end()) {
        if (waiting->giveUpAt > now) {
            ++waiting;
            continue;
        }
        m_failed.push_back(Failure{waiting->index, NetAddress(), 0});
        waiting = m_waiting.erase(waiting);
    }
    ArmPatience();
}

void RequestSender::ArmPatience() {
    if (m_waiting.empty()) {
        m_patience.Cancel();
        return;
    }
    const auto first =
        std::min_element(m_waiting.begin(), m_waiting.end(),
                         [](const WaitingQuery& a, const WaitingQuery& b) { return a.giveUpAt < b.giveUpAt; });
    m_patience.Set(first->giveUpAt);
}
