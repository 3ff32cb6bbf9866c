// SPDX-License-Identifier: GPL-3.0-or-later
#include "TlsChannel.h"

#include <gnutls/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Runs one TLS connection over a non-blocking socket and turns the errors of GnuTLS and the system
// into KeFailure values. The order is Connect, Handshake, then Write, Read and Export, since each
// stage uses the descriptor or session that an earlier one left in the object. Whenever a call
// would block, Wait polls until the one deadline they all share, so a slow step leaves less time
// for those after it.
constexpr char kAlpn[] = "ntske/1";
// Removes every protocol version from the defaults and adds TLS 1.3 back alone, so a server that
// speaks only older ones fails the handshake.
constexpr char kPriorities[] = "NORMAL:-VERS-ALL:+VERS-TLS1.3";

/// "CN=<common name>" of a certificate's subject or issuer; the whole name when it has none.
std::string NameOf(gnutls_x509_crt_t certificate, bool issuer) {
    char text[512];
    std::size_t size = sizeof text;
    const int found = issuer ? gnutls_x509_crt_get_issuer_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0,
                                                                     text, &size)
                             : gnutls_x509_crt_get_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, text, &size);
    if (found == 0) return "CN=" + std::string(text, strnlen(text, sizeof text));
    // The first lookup may have changed size, so it is set back to the whole buffer.
    size = sizeof text;
    const int whole = issuer ? gnutls_x509_crt_get_issuer_dn(certificate, text, &size)
                             : gnutls_x509_crt_get_dn(certificate, text, &size);
    return whole == 0 ? std::string(text, strnlen(text, sizeof text)) : std::string("an unnamed certificate");
}

}  // namespace

TlsChannel::~TlsChannel() {
    // The session goes before the credentials because GnuTLS keeps a pointer to them in it, not a
    // copy.
    if (m_session != nullptr) gnutls_deinit(m_session);
    if (m_credentials != nullptr) gnutls_certificate_free_credentials(m_credentials);
    if (m_fd >= 0) close(m_fd);
}

bool TlsChannel::Wait(short events) const {
    for (;;) {
        // Worked out again on each turn, so signals that interrupt poll cannot stretch the wait.
        // The cast cuts off fractions: with 0.4 ms left the result is 0, which counts as passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{m_fd, events, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        // Also reached on POLLERR or POLLHUP, which poll reports unasked; the caller's next call
        // on the socket then meets the error.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

KeFailure TlsChannel::Connect(const NetAddress& to, std::string& detail) {
    m_fd = socket(to.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        detail = std::strerror(errno);
        return KeFailure::Unreachable;
    }
    int error = 0;
    if (connect(m_fd, to.Sockaddr(), to.Length()) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            if (!Wait(POLLOUT)) {
                detail = "while connecting";
                return KeFailure::TimedOut;
            }
            // The socket becomes writable when the attempt ends, whether it worked or not;
            // SO_ERROR tells which, with 0 for a connection made.
            socklen_t length = sizeof error;
            if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        }
    }
    if (error == 0) return KeFailure::None;
    detail = std::strerror(error);
    return error == ECONNREFUSED ? KeFailure::Refused : KeFailure::Unreachable;
}

KeFailure TlsChannel::Handshake(const std::string& host, const std::string& caFile, KeOutcome& outcome) {
    if (gnutls_certificate_allocate_credentials(&m_credentials) < 0 ||
        gnutls_init(&m_session, GNUTLS_CLIENT | GNUTLS_NONBLOCK | GNUTLS_NO_SIGNAL) < 0) {
        outcome.detail = "GnuTLS cannot start a session";
        return KeFailure::Tls;
    }
    gnutls_certificate_set_x509_system_trust(m_credentials);
    // The call returns how many certificates it loaded, so a file that holds none fails here like
    // one that cannot be read.
    if (!caFile.empty() && gnutls_certificate_set_x509_trust_file(m_credentials, caFile.c_str(), GNUTLS_X509_FMT_PEM) <= 0) {
        outcome.detail = caFile;
        return KeFailure::CaFile;
    }
    // The size leaves out the terminating null, which is not part of the protocol's name: 8 - 1 =
    // 7 bytes.
    const gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>(kAlpn)), sizeof kAlpn - 1};
    NetAddress literal;
    // The server name extension carries DNS names only, so a literal address is not sent in it;
    // the certificate check below still gets the address.
    const bool isAddress = NetAddress::Parse(host, literal);
    if (gnutls_priority_set_direct(m_session, kPriorities, nullptr) < 0 ||
        gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, m_credentials) < 0 ||
        gnutls_alpn_set_protocols(m_session, &alpn, 1, GNUTLS_ALPN_MANDATORY) < 0 ||
        (!isAddress && gnutls_server_name_set(m_session, GNUTLS_NAME_DNS, host.data(), host.size()) < 0)) {
        outcome.detail = "GnuTLS does not take the session's settings";
        return KeFailure::Tls;
    }
    // Makes the certificate check part of gnutls_handshake, which then fails with
    // GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR. GnuTLS keeps the pointer, so `host` must stay alive
    // throughout the handshake.
    gnutls_session_set_verify_cert(m_session, host.c_str(), 0);
    gnutls_transport_set_int(m_session, m_fd);

    int result;
    while ((result = gnutls_handshake(m_session)) < 0) {
        if (gnutls_error_is_fatal(result) != 0) break;
        // Direction 0 means GnuTLS stopped while reading, 1 while writing. Waiting for the wrong
        // one could use up the deadline or spin on a socket that is ready for something else.
        if (!Wait(gnutls_record_get_direction(m_session) == 0 ? POLLIN : POLLOUT)) {
            outcome.detail = "in the TLS handshake";
            return KeFailure::TimedOut;
        }
    }
    // Comes before the result is judged, so the outcome describes a refused certificate too.
    FillCertificate(outcome);
    if (result == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
        const unsigned status = gnutls_session_get_verify_cert_status(m_session);
        // Several bits can be set at once and the first match wins: a certificate both expired and
        // issued for another name is reported as Expired.
        if ((status & GNUTLS_CERT_EXPIRED) != 0) return KeFailure::Expired;
        if ((status & GNUTLS_CERT_NOT_ACTIVATED) != 0) return KeFailure::NotYetValid;
        if ((status & (GNUTLS_CERT_SIGNER_NOT_FOUND | GNUTLS_CERT_SIGNER_NOT_CA)) != 0) return KeFailure::Untrusted;
        if ((status & GNUTLS_CERT_UNEXPECTED_OWNER) != 0) return KeFailure::WrongName;
        gnutls_datum_t text{};
        if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) == 0) {
            outcome.detail = reinterpret_cast<const char*>(text.data);
            // GnuTLS allocated the text; `detail` holds its own copy by now.
            gnutls_free(text.data);
        }
        return KeFailure::Tls;
    }
    if (result == GNUTLS_E_PREMATURE_TERMINATION || result == GNUTLS_E_PULL_ERROR || result == GNUTLS_E_PUSH_ERROR) {
        outcome.detail = "in the TLS handshake";
        return KeFailure::ClosedEarly;
    }
    if (result == GNUTLS_E_NO_APPLICATION_PROTOCOL) return KeFailure::NoAlpn;
    if (result < 0) {
        outcome.detail = gnutls_strerror(result);
        return KeFailure::Tls;
    }
    gnutls_datum_t selected{};
    // A finished handshake alone does not prove agreement on the protocol. The sizes are compared
    // first, so memcmp stays within both names.
    if (gnutls_alpn_get_selected_protocol(m_session, &selected) != 0 || selected.size != sizeof kAlpn - 1 ||
        std::memcmp(selected.data, kAlpn, selected.size) != 0)
        return KeFailure::NoAlpn;
    const char* version = gnutls_protocol_get_name(gnutls_protocol_get_version(m_session));
    outcome.tlsVersion = version != nullptr ? version : "TLS";
    return KeFailure::None;
}

void TlsChannel::FillCertificate(KeOutcome& outcome) const {
    unsigned count = 0;
    const gnutls_datum_t* chain = gnutls_certificate_get_peers(m_session, &count);
    gnutls_x509_crt_t certificate;
    // The handshake may have ended before the server sent a certificate; haveCertificate then
    // stays as it was.
    if (chain == nullptr || count == 0 || gnutls_x509_crt_init(&certificate) < 0) return;
    // The first entry of the chain is the server's own certificate; the others belong to its
    // issuers.
    if (gnutls_x509_crt_import(certificate, &chain[0], GNUTLS_X509_FMT_DER) == 0) {
        outcome.certificate.subject = NameOf(certificate, false);
        outcome.certificate.issuer = NameOf(certificate, true);
        outcome.certificate.expires = gnutls_x509_crt_get_expiration_time(certificate);
        outcome.haveCertificate = true;
    }
    gnutls_x509_crt_deinit(certificate);
}

KeFailure TlsChannel::Write(const std::uint8_t* data, std::size_t size, std::string& detail) {
    while (size > 0) {
        // One call sends one record at most, so long data takes several turns. After
        // GNUTLS_E_AGAIN the same pointer and size are passed again, as GnuTLS requires.
        const ssize_t sent = gnutls_record_send(m_session, data, size);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED) {
            if (!Wait(POLLOUT)) {
                detail = "while sending the request";
                return KeFailure::TimedOut;
            }
        } else {
            detail = "while we sent the request";
            return KeFailure::ClosedEarly;
        }
    }
    return KeFailure::None;
}

long TlsChannel::Read(std::uint8_t* buffer, std::size_t size, KeFailure& failure, std::string& detail) {
    for (;;) {
        // Tries to read before waiting: GnuTLS may already hold decrypted bytes that poll on the
        // socket knows nothing about.
        const ssize_t got = gnutls_record_recv(m_session, buffer, size);
        if (got >= 0) return got;
        if (got == GNUTLS_E_AGAIN || got == GNUTLS_E_INTERRUPTED) {
            if (!Wait(POLLIN)) {
                failure = KeFailure::TimedOut;
                detail = "waiting for the server's records";
                return -1;
            }
            continue;
        }
        // A connection that ends without TLS's closing message ends early all the same.
        if (got == GNUTLS_E_PREMATURE_TERMINATION || got == GNUTLS_E_PULL_ERROR) return 0;
        failure = KeFailure::Tls;
        detail = gnutls_strerror(static_cast<int>(got));
        return -1;
    }
}

bool TlsChannel::Export(const char* label, const std::uint8_t* context, std::size_t contextLength, std::uint8_t* out,
                        std::size_t length) {
    // Needs a completed handshake: the bytes derive from the session's secrets, so both ends get
    // the same ones without sending them.
    return gnutls_prf_rfc5705(m_session, std::strlen(label), label, contextLength,
                              reinterpret_cast<const char*>(context), length, reinterpret_cast<char*>(out)) == 0;
}
