// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Socket calls that fail on purpose, with the errno a test chooses.

#include "platform/SocketCalls.h"

class FailingSocketCalls : public SocketCalls {
public:
    int Bind(int fd, const sockaddr* address, socklen_t length) override;
    int SetSockOpt(int fd, int level, int name, const void* value, socklen_t length) override;
    ssize_t SendTo(int fd, const void* data, size_t length, int flags, const sockaddr* to, socklen_t toLength) override;
    int SendMany(int fd, mmsghdr* messages, unsigned count, int flags) override;

    /// 0: the call is made for real; otherwise it fails with this errno.
    int bindError = 0;   ///< binding an IPv4 socket
    int bind6Error = 0;  ///< binding an IPv6 socket
    int broadcastError = 0;
    int membershipError = 0;   ///< joining an IPv4 group
    int membership6Error = 0;  ///< joining an IPv6 group
    int sendError = 0;
};
