// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeOutcome.h"

#include "KeRecords.h"

namespace {

// Puts the outcome of a key exchange into words. KeLine starts with the server's host and port,
// then adds either the reason from KeFailureText or the details of the successful exchange.
// KeFailureText chooses a sentence by the kind of failure and completes it from the outcome's
// fields. Dates are shown as UTC days, with a fallback text when the time cannot be converted.
std::string Date(std::time_t when) {
    std::tm utc{};
    char text[32] = "an unknown date";
    if (gmtime_r(&when, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

/// host:port, with an IPv6 address in brackets.
std::string HostPort(const std::string& host, unsigned short port) {
    // A colon cannot occur in a host name or an IPv4 address, so it marks IPv6. The brackets keep
    // the port distinct: ::1 with port 123 becomes [::1]:123.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string Seconds(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    // Whole seconds are shown as such and anything else stays exact: 5000 gives "5 s", 1500 gives
    // "1500 ms".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

std::string AeadName(std::uint16_t aead) {
    return aead == kAeadAesSivCmac256 ? "AEAD_AES_SIV_CMAC_256" : "AEAD algorithm " + std::to_string(aead);
}

std::string KeFailureText(const KeOutcome& o) {
    // What the number stands for depends on the failure: an error code, a warning code or a record
    // type.
    const std::string code = std::to_string(o.code);
    // A certificate that could not be read is still named, if not by its name.
    const std::string subject = o.haveCertificate ? o.certificate.subject : "the server's certificate";
    switch (o.failure) {
        case KeFailure::None: return std::string();
        case KeFailure::NameNotFound: return "the name " + o.host + " does not resolve";
        case KeFailure::Refused:
            return "connection refused: nothing serves NTS-KE on port " + std::to_string(o.port);
        case KeFailure::Unreachable: return "cannot connect: " + o.detail;
        // The detail is appended as it stands, so it must read as the end of this sentence.
        case KeFailure::TimedOut: return "timed out after " + Seconds(o.timeLimit) + " " + o.detail;
        case KeFailure::CaFile: return "cannot use the trusted certificates in " + o.detail;
        case KeFailure::Untrusted:
            // Both branches stop at "is", so that the shared ending completes either sentence,
            // with or without a certificate to name.
            return "certificate not trusted: " +
                   (o.haveCertificate ? subject + " is issued by " + o.certificate.issuer + ", which is"
                                      : std::string("its issuer is")) +
                   " not in the trust store (add its CA certificate to trust it)";
        case KeFailure::WrongName:
            return "certificate is for another name: " + subject + ", not " + o.host;
        case KeFailure::Expired:
            // The expiry date is read only when there is a certificate; otherwise the bare
            // statement is all that is given.
            return o.haveCertificate ? "certificate expired: " + subject + " was valid until " + Date(o.certificate.expires)
                                     : "certificate expired";
        case KeFailure::NotYetValid: return "certificate not valid yet: " + subject;
        case KeFailure::Tls: return "TLS handshake failed: " + o.detail;
        case KeFailure::NoAlpn: return "the server does not speak NTS-KE (no ALPN ntske/1)";
        case KeFailure::ClosedEarly: return "the server closed the connection early, " + o.detail;
        case KeFailure::ServerError:
            return "the server sent error " + code + " (" + KeErrorMeaning(o.code) + ")";
        case KeFailure::ServerWarning: return "the server sent warning " + code + ", which this program does not know";
        case KeFailure::NoCommonAead: return "no AEAD algorithm in common: the server does not offer AEAD_AES_SIV_CMAC_256";
        case KeFailure::NoNtpV4: return "the server does not offer NTPv4 as next protocol";
        case KeFailure::NoCookies: return "the server sent no cookies";
        case KeFailure::UnknownCritical: return "the server sent a critical record of unknown type " + code;
        case KeFailure::Malformed: return "the server sent a malformed " + o.detail;
        case KeFailure::TooLarge: return "the server's answer is too large: " + o.detail;
    }
    // Reached only for a value none of the cases names. Without a default, compilers can warn when
    // a new failure has no text.
    return std::string();
}

std::string KeLine(const KeOutcome& o) {
    std::string line = "NTS-KE " + HostPort(o.host, o.port) + ": ";
    // A failure ends the line here, so the fields below are read only after a successful exchange.
    if (!o.Ok()) return line + "failed: " + KeFailureText(o);
    line += o.tlsVersion;
    // Without a certificate this part is left out and the line continues with the algorithm.
    if (o.haveCertificate)
        line += ", certificate " + o.certificate.subject + " (issuer " + o.certificate.issuer + ", valid until " +
                Date(o.certificate.expires) + ")";
    const std::size_t cookies = o.cookies.size();
    line += ", " + AeadName(o.aead) + ", " + std::to_string(cookies) + (cookies == 1 ? " cookie" : " cookies") +
            ", NTP server " + HostPort(o.ntpServer, o.ntpPort) + ", " + std::to_string(o.elapsed.count()) + " ms";
    return line;
}
