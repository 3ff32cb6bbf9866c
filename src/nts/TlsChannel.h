// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// One TLS 1.3 client connection over GnuTLS that only moves bytes: connect, handshake
/// with ALPN "ntske/1" and the certificate checked for a name, write, read, export keys.
/// Non-blocking underneath; every step waits at most until the deadline.

#include <gnutls/gnutls.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "KeOutcome.h"
#include "platform/NetAddress.h"

class TlsChannel {
public:
    using Clock = std::chrono::steady_clock;
    explicit TlsChannel(Clock::time_point deadline) : m_deadline(deadline) {}
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    /// Each step returns KeFailure::None or what failed, with `detail` in words.
    KeFailure Connect(const NetAddress& to, std::string& detail);
    /// Trusts the system's store and the PEM certificates in `caFile` (when not empty),
    /// and checks the server's certificate for `host`. Fills the outcome's TLS version and
    /// certificate, whether or not the certificate is accepted.
    KeFailure Handshake(const std::string& host, const std::string& caFile, KeOutcome& outcome);
    KeFailure Write(const std::uint8_t* data, std::size_t size, std::string& detail);
    /// Reads what has come: > 0 bytes read, 0 once the server has closed, -1 on a failure
    /// or the deadline (with `failure` and `detail` set).
    long Read(std::uint8_t* buffer, std::size_t size, KeFailure& failure, std::string& detail);
    /// The RFC 5705 exporter's `length` bytes for `label` and `context`.
    bool Export(const char* label, const std::uint8_t* context, std::size_t contextLength, std::uint8_t* out,
                std::size_t length);

private:
    /// Waits until the socket is ready for `events`; false once the deadline has passed.
    bool Wait(short events) const;
    void FillCertificate(KeOutcome& outcome) const;

    Clock::time_point m_deadline;
    int m_fd = -1;
    gnutls_certificate_credentials_t m_credentials = nullptr;
    gnutls_session_t m_session = nullptr;
};
