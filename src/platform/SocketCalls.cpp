// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Each member passes its arguments unchanged to the system call and returns its result, leaving
// errno as the call set it for ReportSystemError to print.
int SocketCalls::Socket(int domain, int type, int protocol) { return socket(domain, type, protocol); }

int SocketCalls::Bind(int fd, const sockaddr* address, socklen_t length) { return bind(fd, address, length); }

int SocketCalls::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length) {
    return setsockopt(fd, level, name, value, length);
}

ssize_t SocketCalls::SendTo(int fd, const void* data, size_t length, int flags, const sockaddr* to,
                            socklen_t toLength) {
    return sendto(fd, data, length, flags, to, toLength);
}

int SocketCalls::SendMany(int fd, mmsghdr* messages, unsigned count, int flags) {
    return sendmmsg(fd, messages, count, flags);
}

SocketCalls& SystemSocketCalls() {
    // Built on the first call; it holds no state, so callers can share it.
    static SocketCalls calls;
    return calls;
}

void ReportSystemError(const char* what) {
    // Saved first because fprintf may change errno, and restored last so the caller can still test
    // it.
    const int error = errno;
    std::fprintf(stderr, "horalith: %s: %s\n", what, std::strerror(error));
    errno = error;
}
