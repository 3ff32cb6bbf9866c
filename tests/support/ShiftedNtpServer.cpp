// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShiftedNtpServer.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Runs an NTP server on a background thread with a clock shifted from the machine's. The
// constructor binds the sockets before it starts Serve, and the destructor raises m_stopped and
// joins. For each client request Serve first sends the forged answers its habits ask for, then the
// stranger's, then the real one. NtpAnswer builds them all, stamping times through PutNow.
constexpr std::uint64_t kUnixToNtpSeconds = 2208988800ULL;
constexpr std::size_t kReferenceAt = 16;
constexpr std::size_t kOriginateAt = 24;
constexpr std::size_t kReceiveAt = 32;
// 2^32 / 1000, rounded down.
constexpr std::uint32_t kFractionPerMillisecond = 4294967;
/// The clock of forged answers, so one taken for an answer shows.
constexpr std::chrono::milliseconds kHourAhead{3600000};

/// Writes the machine's time plus `shift` at `at` of `packet` as an NTP timestamp.
void PutNow(Datagram& packet, std::size_t at, std::chrono::milliseconds shift) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The shift is added before the split, so it carries into the seconds: 0.7 s past a second
    // plus 1500 ms gives two seconds more and a remainder of 0.2 s.
    const std::int64_t nanoseconds = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec +
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(shift).count();
    const std::uint64_t seconds = static_cast<std::uint64_t>(nanoseconds / 1000000000) + kUnixToNtpSeconds;
    // The remainder is below 2^30, so shifting it by 32 bits cannot overflow. Half a second gives
    // 0x80000000.
    const std::uint64_t fraction = (static_cast<std::uint64_t>(nanoseconds % 1000000000) << 32) / 1000000000;
    for (int byte = 0; byte < 4; ++byte) {
        packet[at + static_cast<std::size_t>(byte)] = static_cast<unsigned char>(seconds >> (24 - 8 * byte));
        packet[at + 4 + static_cast<std::size_t>(byte)] = static_cast<unsigned char>(fraction >> (24 - 8 * byte));
    }
}

}  // namespace

ShiftedNtpServer::ShiftedNtpServer(const std::string& address, unsigned short port, std::chrono::milliseconds shift,
                                   ServerHabits habits)
    : m_peer(address, port), m_shift(shift), m_habits(std::move(habits)) {
    // Made before Running is asked, as that also checks the stranger's socket. If either socket is
    // not bound, no thread starts.
    if (!m_habits.stranger.empty()) m_stranger = std::make_unique<UdpPeer>(m_habits.stranger);
    if (Running()) m_thread = std::thread([this] { Serve(); });
}

ShiftedNtpServer::~ShiftedNtpServer() {
    m_stopped.store(true);
    if (m_thread.joinable()) m_thread.join();
}

// Reads `request` without checking its length. The first byte keeps the request's version: 0x23
// (version 4, client) with leap 0 becomes 0x24 (version 4, server).
Datagram NtpAnswer(const Datagram& request, const unsigned char* originate, std::chrono::milliseconds shift,
                   const ShiftedAnswer& says) {
    Datagram answer(kNtpHeaderLength, 0);
    // The receive time is stamped first and the transmit time last, in the order a real server
    // would take them.
    PutNow(answer, kReceiveAt, shift);
    // Its version, server mode.
    answer[0] = static_cast<unsigned char>((says.leap << 6) | (request[0] & 0x38) | 4);
    answer[1] = says.stratum;
    answer[2] = request[2];  // its poll
    answer[3] = 0xEC;        // precision 2^-20
    // At stratum 1 the reference is a clock, never looked up.
    std::copy(says.refid.begin(), says.refid.end(), answer.begin() + 12);
    PutNow(answer, kReferenceAt, shift);
    // Echoing the client's transmit time is what lets it match the answer to its request.
    std::copy_n(originate, 8, answer.begin() + kOriginateAt);
    PutNow(answer, kNtpTransmitAt, shift);
    return answer;
}

void ShiftedNtpServer::Serve() {
    Datagram request;
    NetAddress client;
    std::size_t number = 0;
    while (!m_stopped.load()) {
        if (!m_peer.Receive(request, &client, kServerStopCheckMs)) continue;
        // Short packets and anything not in client mode are dropped before numbering, so `answers`
        // does not count them.
        if (request.size() < kNtpHeaderLength || (request[0] & 7) != 3) continue;
        const unsigned char* transmit = request.data() + kNtpTransmitAt;
        if (m_habits.spoofs) {
            // The whole millisecond of the transmit fraction, as its sender's clock read it.
            const std::uint32_t fraction = static_cast<std::uint32_t>(transmit[4]) << 24 | transmit[5] << 16 |
                                           transmit[6] << 8 | transmit[7];
            // A fraction of 0x80000000 gives 500, so the guesses are 499, 500 and 501. Turned back
            // into a fraction, 500 is 0x7FFFFF6C, close to what was sent but not equal.
            const std::uint32_t millisecond = fraction / kFractionPerMillisecond;
            for (const std::uint32_t guess : {millisecond - 1, millisecond, millisecond + 1}) {
                unsigned char guessed[8];
                std::copy_n(transmit, 4, guessed);
                const std::uint32_t word = guess * kFractionPerMillisecond;
                for (int byte = 0; byte < 4; ++byte)
                    guessed[4 + byte] = static_cast<unsigned char>(word >> (24 - 8 * byte));
                m_peer.SendTo(NtpAnswer(request, guessed, kHourAhead), client.Text(), client.Port());
            }
        }
        // Uses the default ShiftedAnswer, so `says` does not alter forged answers.
        if (m_stranger) m_stranger->SendTo(NtpAnswer(request, transmit, kHourAhead), client.Text(), client.Port());
        const bool answered = !m_habits.answers || m_habits.answers(number);
        // Counts unanswered requests too.
        ++number;
        if (!answered) continue;
        // Built once, so the copies are identical down to their timestamps.
        const Datagram answer = NtpAnswer(request, transmit, m_shift, m_habits.says);
        for (int copy = 0; copy < m_habits.copies; ++copy) m_peer.SendTo(answer, client.Text(), client.Port());
    }
}
