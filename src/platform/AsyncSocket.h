// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A UDP socket whose incoming datagrams are announced on the thread that runs the event loop.

#include <sys/socket.h>

#include <memory>

#include "SocketCalls.h"
#include "Types.h"

class FdNotifier;

/// Event bits accepted by Socket(); only FD_READ leads to a notification on Linux.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

/// Non-blocking POSIX socket with read readiness delivered to OnReceive, one call per
/// readable datagram, on the thread that created it. Closed on destruction.
class CAsyncSocket {
public:
    /// `calls` makes the socket's system calls; the system's unless a test fails them.
    explicit CAsyncSocket(SocketCalls& calls = SystemSocketCalls());
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    /// Creates the socket; with FD_READ in `lEvent` readiness calls OnReceive. Nonzero on success.
    BOOL Socket(int nSocketType = SOCK_DGRAM, long lEvent = FD_READ, int nProtocol = 0, int nFamily = AF_INET);
    /// Binds to `nPort` on every local address (or on `address` when given). Nonzero on success.
    BOOL Bind(unsigned short nPort, const char* address = nullptr);
    /// Sends one datagram; the byte count or SOCKET_ERROR.
    int SendTo(const void* buf, int len, const sockaddr* to, socklen_t toLen, int flags = 0);
    /// Reads one datagram into `buf`; its length, or SOCKET_ERROR on failure and also when the
    /// datagram was longer than `len` (it is then consumed and lost whole).
    int ReceiveFrom(void* buf, int len, sockaddr* from, socklen_t* fromLen, int flags = 0);

    /// Called when a datagram can be read. Does nothing unless overridden.
    virtual void OnReceive(int nErrorCode);

    int m_hSocket = INVALID_SOCKET;

protected:
    SocketCalls& m_calls;

private:
    std::unique_ptr<FdNotifier> m_notifier;
};
