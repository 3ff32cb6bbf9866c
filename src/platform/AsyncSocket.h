// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A UDP socket; whoever runs the endpoint's loop calls OnReceive when it can be read.

#include <sys/socket.h>

#include "SocketCalls.h"
#include "Types.h"

/// Non-blocking POSIX socket. Its owner watches m_hSocket for reading and calls OnReceive
/// when it is readable. Closed on destruction.
class CAsyncSocket {
public:
    /// `calls` makes the socket's system calls; the system's unless a test fails them.
    explicit CAsyncSocket(SocketCalls& calls = SystemSocketCalls());
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    /// Creates the socket, non-blocking, with a large receive queue. Nonzero on success.
    BOOL Socket(int nSocketType = SOCK_DGRAM, int nProtocol = 0, int nFamily = AF_INET);
    /// Binds to `nPort` on every local address of the socket's family (or on `address`
    /// when given). Nonzero on success.
    BOOL Bind(unsigned short nPort, const char* address = nullptr);
    /// Sends one datagram; the byte count or SOCKET_ERROR.
    int SendTo(const void* buf, int len, const sockaddr* to, socklen_t toLen, int flags = 0);

    /// Closes the socket if it is open.
    void Close();

    /// Called when a datagram can be read. Does nothing unless overridden.
    virtual void OnReceive(int nErrorCode);

    int m_hSocket = INVALID_SOCKET;

protected:
    SocketCalls& m_calls;

private:
    int m_family = AF_INET;
};
