// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// An NTP server of the test's own whose clock runs ahead of the machine's. Every network
/// namespace shares the one system clock, so a server that is off has to be the test's.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "UdpPeer.h"

/// An NTP header's length and where its transmit timestamp starts, for the test's servers.
constexpr std::size_t kNtpHeaderLength = 48;
constexpr std::size_t kNtpTransmitAt = 40;
/// How long the test's servers wait for a request before they look whether to stop, ms.
constexpr int kServerStopCheckMs = 20;

/// What the server's answers say of it besides the time.
struct ShiftedAnswer {
    int leap = 0;  ///< leap indicator; 3: unsynchronised
    unsigned char stratum = 1;
    std::array<char, 4> refid = {'S', 'H', 'F', 'T'};  ///< at stratum 0 a kiss code
};

/// The answer to client request `request` (48 bytes at least) of a server whose clock reads
/// `shift` ahead and that says `says` of itself, echoing `originate` (8 bytes).
Datagram NtpAnswer(const Datagram& request, const unsigned char* originate, std::chrono::milliseconds shift,
                   const ShiftedAnswer& says = ShiftedAnswer{});

/// How the server misbehaves; by default it does not.
struct ServerHabits {
    int copies = 1;  ///< each answer goes this many times
    /// Which requests, numbered from 0 as they come, are answered; every one when empty.
    std::function<bool(std::size_t)> answers;
    /// For each request, before any answer: three forged answers from the server's own
    /// address with a clock an hour ahead, echoing the request's transmit millisecond and
    /// the ones either side of it, as one who has not seen the request would guess them.
    bool spoofs = false;
    /// For each request, a server message from this address (empty: none) to the client,
    /// echoing the request's transmit timestamp exactly: someone who saw the request.
    std::string stranger;
    /// What its answers say of it: by default stratum 1 with the clock "SHFT" as reference.
    ShiftedAnswer says;
};

class ShiftedNtpServer {
public:
    /// Binds `address`:`port` in the namespace of the calling thread and answers every NTP
    /// client request there as a stratum 1 server whose clock reads `shift` ahead, with
    /// `habits`, on a thread of its own, until the object goes.
    ShiftedNtpServer(const std::string& address, unsigned short port, std::chrono::milliseconds shift,
                     ServerHabits habits = {});
    ~ShiftedNtpServer();
    ShiftedNtpServer(const ShiftedNtpServer&) = delete;
    ShiftedNtpServer& operator=(const ShiftedNtpServer&) = delete;

    bool Running() const { return m_peer.Bound() && (!m_stranger || m_stranger->Bound()); }
    const std::string& Error() const { return m_peer.Bound() && m_stranger ? m_stranger->error : m_peer.error; }

private:
    void Serve();

    UdpPeer m_peer;
    std::chrono::milliseconds m_shift;
    ServerHabits m_habits;
    std::unique_ptr<UdpPeer> m_stranger;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};
