// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingSocketCalls.h"

#include <netinet/in.h>

#include <cerrno>

namespace {

/// -1 with `error` in errno when `error` is set.
bool Fail(int error) {
    if (error == 0) return false;
    errno = error;
    return true;
}

}  // namespace

int FailingSocketCalls::Bind(int fd, const sockaddr* address, socklen_t length) {
    // The address family picks the error, so a test can refuse IPv6 and still bind IPv4 for real,
    // or the reverse.
    const int error = address->sa_family == AF_INET6 ? bind6Error : bindError;
    return Fail(error) ? -1 : SocketCalls::Bind(fd, address, length);
}

int FailingSocketCalls::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length) {
    // Fail stands last in each condition because it sets errno: an option that does not match must
    // leave errno untouched and reach the real call.
    if (level == SOL_SOCKET && name == SO_BROADCAST && Fail(broadcastError)) return -1;
    if (level == IPPROTO_IP && name == IP_ADD_MEMBERSHIP && Fail(membershipError)) return -1;
    if (level == IPPROTO_IPV6 && name == IPV6_JOIN_GROUP && Fail(membership6Error)) return -1;
    return SocketCalls::SetSockOpt(fd, level, name, value, length);
}

ssize_t FailingSocketCalls::SendTo(int fd, const void* data, size_t length, int flags, const sockaddr* to,
                                   socklen_t toLength) {
    return Fail(sendError) ? -1 : SocketCalls::SendTo(fd, data, length, flags, to, toLength);
}

int FailingSocketCalls::SendMany(int fd, mmsghdr* messages, unsigned count, int flags) {
    // The whole batch fails with -1 and nothing is sent; sendError governs SendTo as well.
    return Fail(sendError) ? -1 : SocketCalls::SendMany(fd, messages, count, flags);
}
