// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShiftedNtpServer.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t kUnixToNtpSeconds = 2208988800ULL;
constexpr int kPollMs = 20;
constexpr std::size_t kHeaderLength = 48;
constexpr std::size_t kReferenceAt = 16;
constexpr std::size_t kOriginateAt = 24;
constexpr std::size_t kReceiveAt = 32;
constexpr std::size_t kTransmitAt = 40;

/// Writes the machine's time plus `shift` at `at` of `packet` as an NTP timestamp.
void PutNow(Datagram& packet, std::size_t at, std::chrono::milliseconds shift) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nanoseconds = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec +
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(shift).count();
    const std::uint64_t seconds = static_cast<std::uint64_t>(nanoseconds / 1000000000) + kUnixToNtpSeconds;
    const std::uint64_t fraction = (static_cast<std::uint64_t>(nanoseconds % 1000000000) << 32) / 1000000000;
    for (int byte = 0; byte < 4; ++byte) {
        packet[at + static_cast<std::size_t>(byte)] = static_cast<unsigned char>(seconds >> (24 - 8 * byte));
        packet[at + 4 + static_cast<std::size_t>(byte)] = static_cast<unsigned char>(fraction >> (24 - 8 * byte));
    }
}

}  // namespace

ShiftedNtpServer::ShiftedNtpServer(const std::string& address, unsigned short port, std::chrono::milliseconds shift,
                                   const ShiftedAnswer& answer)
    : m_peer(address, port), m_shift(shift), m_answer(answer) {
    if (m_peer.Bound()) m_thread = std::thread([this] { Serve(); });
}

ShiftedNtpServer::~ShiftedNtpServer() {
    m_stopped.store(true);
    if (m_thread.joinable()) m_thread.join();
}

void ShiftedNtpServer::Serve() {
    Datagram request;
    NetAddress client;
    while (!m_stopped.load()) {
        if (!m_peer.Receive(request, &client, kPollMs)) continue;
        if (request.size() < kHeaderLength || (request[0] & 7) != 3) continue;
        Datagram answer(kHeaderLength, 0);
        PutNow(answer, kReceiveAt, m_shift);
        // Its version, server mode.
        answer[0] = static_cast<unsigned char>((m_answer.leap << 6) | (request[0] & 0x38) | 4);
        answer[1] = m_answer.stratum;
        answer[2] = request[2];  // its poll
        answer[3] = 0xEC;        // precision 2^-20
        // At stratum 1 the reference is a clock, never looked up.
        std::copy(m_answer.refid.begin(), m_answer.refid.end(), answer.begin() + 12);
        PutNow(answer, kReferenceAt, m_shift);
        std::copy_n(request.begin() + kTransmitAt, 8, answer.begin() + kOriginateAt);
        PutNow(answer, kTransmitAt, m_shift);
        m_peer.SendTo(answer, client.Text(), client.Port());
    }
}
