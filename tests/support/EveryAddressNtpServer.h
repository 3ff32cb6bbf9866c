// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// One NTP server that stands for every IPv4 loopback address: it answers a request sent to
/// any of them from that very address, so a test can have thousands of servers.

#include <atomic>
#include <string>
#include <thread>

class EveryAddressNtpServer {
public:
    /// Binds port 123 of every IPv4 address in the namespace of the calling thread and
    /// answers each client request from the address it was sent to, on a thread of its own,
    /// until the object goes.
    EveryAddressNtpServer();
    ~EveryAddressNtpServer();
    EveryAddressNtpServer(const EveryAddressNtpServer&) = delete;
    EveryAddressNtpServer& operator=(const EveryAddressNtpServer&) = delete;

    bool Running() const { return m_fd >= 0; }
    std::string error;  ///< why it is not running

private:
    void Serve();

    int m_fd = -1;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};
