// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// An NTP server of the test's own whose clock runs ahead of the machine's. Every network
/// namespace shares the one system clock, so a server that is off has to be the test's.

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "UdpPeer.h"

/// What the server's answers say of it besides the time.
struct ShiftedAnswer {
    int leap = 0;                               ///< leap indicator; 3: unsynchronised
    unsigned char stratum = 1;
    std::array<char, 4> refid = {'S', 'H', 'F', 'T'};  ///< at stratum 0 a kiss code
};

class ShiftedNtpServer {
public:
    /// Binds `address`:`port` in the namespace of the calling thread and answers every NTP
    /// client request there as a server whose clock reads `shift` ahead, by default of
    /// stratum 1 with the clock "SHFT" as its reference, on a thread of its own, until the
    /// object goes.
    ShiftedNtpServer(const std::string& address, unsigned short port, std::chrono::milliseconds shift,
                     const ShiftedAnswer& answer = ShiftedAnswer{});
    ~ShiftedNtpServer();
    ShiftedNtpServer(const ShiftedNtpServer&) = delete;
    ShiftedNtpServer& operator=(const ShiftedNtpServer&) = delete;

    bool Running() const { return m_peer.Bound(); }
    const std::string& Error() const { return m_peer.error; }

private:
    void Serve();

    UdpPeer m_peer;
    std::chrono::milliseconds m_shift;
    ShiftedAnswer m_answer;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};
