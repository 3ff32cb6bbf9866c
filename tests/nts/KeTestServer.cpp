// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeTestServer.h"

#include <gnutls/gnutls.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/AddressText.h"
#include "platform/NetAddress.h"

namespace {

// Plays the far end of a key exchange for client tests, on sockets opened by one shared helper.
// One server accepts on its own thread and handles clients one after another: handshake, a single
// read, the fixed reply, then close. The other kind only listens and does not call accept, so a
// client can connect but gets no bytes. In both, a negative descriptor means that listening
// failed, and the destructor then has nothing to undo.
constexpr char kAlpn[] = "ntske/1";

/// A TCP socket listening on `address`:`port`; -1 when it cannot.
int Listen(const std::string& address, unsigned short port, unsigned short* bound) {
    NetAddress at;
    if (!NetAddress::Parse(address, at)) return -1;
    at.SetPort(port);
    const int fd = socket(at.Family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The order matters: the reuse option has to be set before bind to have an effect there. The
    // chain stops at the first call that fails.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, at.Sockaddr(), at.Length()) != 0 || listen(fd, 8) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    if (bound != nullptr) *bound = BoundPort(fd);
    return fd;
}

}  // namespace

KeTestServer::KeTestServer(const std::string& address, unsigned short port, const std::string& certFile,
                           const std::string& keyFile, std::vector<std::uint8_t> response)
    : m_response(std::move(response)) {
    m_fd = Listen(address, port, &m_port);
    // The thread starts last because it reads m_fd and m_response. Without a listening socket
    // there is no thread, which is why the destructor may return early.
    if (m_fd >= 0) m_thread = std::thread([this, certFile, keyFile] { Serve(certFile, keyFile); });
}

KeTestServer::~KeTestServer() {
    if (m_fd < 0) return;
    // Wakes the accept the server waits in.
    shutdown(m_fd, SHUT_RDWR);
    // Joining before the close keeps the descriptor's number from being reused while the thread
    // may still call accept on it.
    m_thread.join();
    close(m_fd);
}

void KeTestServer::Serve(const std::string& certFile, const std::string& keyFile) {
    gnutls_certificate_credentials_t credentials;
    gnutls_certificate_allocate_credentials(&credentials);
    gnutls_certificate_set_x509_key_file(credentials, certFile.c_str(), keyFile.c_str(), GNUTLS_X509_FMT_PEM);
    // The length leaves out the terminating null, giving the 7 bytes of the protocol name.
    const gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>(kAlpn)), sizeof kAlpn - 1};
    for (;;) {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        // A client that stops talking does not hold the server for long.
        const timeval limit{2, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        gnutls_session_t session;
        gnutls_init(&session, GNUTLS_SERVER | GNUTLS_NO_SIGNAL);
        gnutls_priority_set_direct(session, "NORMAL:-VERS-ALL:+VERS-TLS1.3", nullptr);
        gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
        gnutls_alpn_set_protocols(session, &alpn, 1, GNUTLS_ALPN_MANDATORY);
        gnutls_transport_set_int(session, client);
        int result;
        do result = gnutls_handshake(session);
        while (result < 0 && gnutls_error_is_fatal(result) == 0);
        std::uint8_t request[256];
        if (result == 0 && gnutls_record_recv(session, request, sizeof request) > 0) {
            gnutls_record_send(session, m_response.data(), m_response.size());
            // Ends only the sending direction, so there is no wait for the client's own closing
            // alert.
            gnutls_bye(session, GNUTLS_SHUT_WR);
        }
        gnutls_deinit(session);
        close(client);
    }
    gnutls_certificate_free_credentials(credentials);
}

SilentListener::SilentListener(const std::string& address, unsigned short port) {
    m_fd = Listen(address, port, nullptr);
}

SilentListener::~SilentListener() {
    if (m_fd >= 0) close(m_fd);
}
