// SPDX-License-Identifier: GPL-3.0-or-later
#include "AsyncSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include "NetAddress.h"

namespace {

// Wraps one non-blocking socket whose creation, binding and sending go through the SocketCalls
// given to it. Socket has to succeed before Bind and SendTo, and the family it stores decides
// which addresses Bind accepts. INVALID_SOCKET in m_hSocket marks a closed socket, so Close can
// run repeatedly and Socket can follow it.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

}  // namespace

CAsyncSocket::CAsyncSocket(SocketCalls& calls) : m_calls(calls) {}

CAsyncSocket::~CAsyncSocket() { Close(); }

void CAsyncSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) close(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

BOOL CAsyncSocket::Socket(int nSocketType, int nProtocol, int nFamily) {
    // Overwriting an open descriptor would leak it.
    if (m_hSocket != INVALID_SOCKET) return FALSE;
    m_hSocket = m_calls.Socket(nFamily, nSocketType | SOCK_NONBLOCK | SOCK_CLOEXEC, nProtocol);
    if (m_hSocket == INVALID_SOCKET) return FALSE;
    m_family = nFamily;
    // A large receive queue carries bursts over the moments the engine is busy instead of
    // dropping them.
    // Beyond the system's limit only a privileged process may go; others get the limit.
    if (setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBufferBytes, sizeof kReceiveBufferBytes) != 0)
        setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    // The queue size is a wish: the socket counts as created even if both calls fail.
    return TRUE;
}

BOOL CAsyncSocket::Bind(unsigned short nPort, const char* address) {
    NetAddress local;
    if (address != nullptr) {
        if (!NetAddress::Parse(address, local) || local.Family() != m_family) return FALSE;
    } else if (m_family == AF_INET6) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        local = NetAddress(any);
    } else {
        local = NetAddress::V4(htonl(INADDR_ANY));
    }
    // Comes last because each branch above replaces the whole address. Port 0 lets the system pick
    // one.
    local.SetPort(nPort);
    return m_calls.Bind(m_hSocket, local.Sockaddr(), local.Length()) == 0 ? TRUE : FALSE;
}

int CAsyncSocket::SendTo(const void* buf, int len, const sockaddr* to, socklen_t toLen, int flags) {
    // The cast below would turn -1 into the largest size_t.
    if (len < 0) return SOCKET_ERROR;
    const ssize_t sent = m_calls.SendTo(m_hSocket, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, to, toLen);
    return sent < 0 ? SOCKET_ERROR : static_cast<int>(sent);
}

void CAsyncSocket::OnReceive(int) {}
