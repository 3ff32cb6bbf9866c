// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What one key exchange gave: its keys, cookies and NTP server, or why it failed; and
/// the one line the log, the terminal and the record show about it.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CookieJar.h"
#include "NtsRequest.h"

enum class KeFailure {
    None,
    NameNotFound,     ///< the key exchange server's name does not resolve
    Refused,          ///< nothing listens on the port
    Unreachable,      ///< the connection failed otherwise; `detail` has the system's words
    TimedOut,         ///< the time limit passed; `detail` says in which step ("while connecting")
    CaFile,           ///< the extra trusted certificates cannot be read
    Untrusted,        ///< the certificate's issuer is not trusted
    WrongName,        ///< the certificate is for another name
    Expired,          ///< the certificate has expired
    NotYetValid,      ///< the certificate is not valid yet
    Tls,              ///< the TLS handshake failed otherwise; `detail` has GnuTLS's words
    NoAlpn,           ///< the server did not agree to speak NTS-KE over TLS
    ClosedEarly,      ///< the connection ended before the end of message
    ServerError,      ///< an error record; `code`
    ServerWarning,    ///< a warning record; `code`
    NoCommonAead,
    NoNtpV4,
    NoCookies,
    UnknownCritical,  ///< `code` is the record type
    Malformed,        ///< `detail` says which record
    TooLarge,         ///< `detail` says what
};

/// The server's certificate as the line shows it.
struct CertificateInfo {
    std::string subject;  ///< "CN=nts.example", or the whole subject without a common name
    std::string issuer;   ///< likewise
    std::time_t expires = 0;
};

struct KeOutcome {
    int tag = 0;  ///< the request's, so a caller with several exchanges tells them apart
    std::string host;
    unsigned short port = 0;

    KeFailure failure = KeFailure::None;
    std::uint16_t code = 0;
    std::string detail;

    std::string tlsVersion;  ///< "TLS1.3"
    CertificateInfo certificate;
    bool haveCertificate = false;
    std::uint16_t aead = 0;
    std::shared_ptr<const NtsKeys> keys;
    std::vector<NtsCookie> cookies;
    std::string ntpServer;  ///< as the server named it, else the address the exchange went to
    unsigned short ntpPort = 123;
    std::chrono::milliseconds elapsed{0};
    std::chrono::milliseconds timeLimit{0};

    bool Ok() const { return failure == KeFailure::None; }
};

/// The algorithm's name: "AEAD_AES_SIV_CMAC_256", or "AEAD algorithm N".
std::string AeadName(std::uint16_t aead);
/// "NTS-KE host:port: TLS1.3, certificate CN=... (issuer ..., valid until YYYY-MM-DD),
/// AEAD_AES_SIV_CMAC_256, 8 cookies, NTP server 192.0.2.1:123, 87 ms", or
/// "NTS-KE host:port: failed: <what failed and why>".
std::string KeLine(const KeOutcome& outcome);
/// Just why it failed, as the failure line has it after "failed: ".
std::string KeFailureText(const KeOutcome& outcome);
