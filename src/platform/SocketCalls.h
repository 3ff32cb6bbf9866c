// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The socket calls whose failures the user is told about, behind an interface so tests
/// can make them fail with any errno.

#include <sys/socket.h>
#include <sys/types.h>

/// Calls the system's functions of the same names. Tests derive and fail them on purpose.
class SocketCalls {
public:
    virtual ~SocketCalls() = default;
    virtual int Socket(int domain, int type, int protocol);
    virtual int Bind(int fd, const sockaddr* address, socklen_t length);
    virtual int SetSockOpt(int fd, int level, int name, const void* value, socklen_t length);
    virtual ssize_t SendTo(int fd, const void* data, size_t length, int flags, const sockaddr* to, socklen_t toLength);
    /// sendmmsg: how many of the `count` messages left, or -1 when the first could not.
    virtual int SendMany(int fd, mmsghdr* messages, unsigned count, int flags);
};

/// The system's socket calls.
SocketCalls& SystemSocketCalls();

/// Writes "horalith: `what`: " and the text of the current errno to stderr, so the cause
/// of a failure the log only names is not lost.
void ReportSystemError(const char* what);
