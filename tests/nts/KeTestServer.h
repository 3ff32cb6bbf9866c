// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A key exchange server of the test's own over GnuTLS: it takes TLS 1.3 connections with
/// ALPN "ntske/1", reads the client's request and answers with the bytes it was given,
/// however wrong they are, so the client's failures can be shown one by one.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class KeTestServer {
public:
    /// Listens on `address`:`port` (port 0: any free one) from the calling thread's
    /// network namespace, with `certFile` and `keyFile` (PEM).
    KeTestServer(const std::string& address, unsigned short port, const std::string& certFile,
                 const std::string& keyFile, std::vector<std::uint8_t> response);
    ~KeTestServer();
    KeTestServer(const KeTestServer&) = delete;
    KeTestServer& operator=(const KeTestServer&) = delete;

    bool Listening() const { return m_fd >= 0; }
    unsigned short Port() const { return m_port; }

private:
    void Serve(const std::string& certFile, const std::string& keyFile);

    int m_fd = -1;
    unsigned short m_port = 0;
    std::vector<std::uint8_t> m_response;
    std::thread m_thread;
};

/// A TCP listener that takes connections into its backlog and never answers them.
class SilentListener {
public:
    SilentListener(const std::string& address, unsigned short port);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool Listening() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
