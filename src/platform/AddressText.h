// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// IPv4 addresses as text.

#include <netinet/in.h>

#include <string>

#include "platform/Types.h"

/// Dotted text of an IPv4 address given in network byte order.
std::string DottedAddress(DWORD address);

/// An IPv4 socket address of `address` (network byte order) and `port` (host byte order).
sockaddr_in SocketAddress(DWORD address, unsigned short port);
/// The same from dotted text; 255.255.255.255 for text that is not an address.
sockaddr_in SocketAddress(const char* dotted, unsigned short port);

/// The local port socket `fd` is bound to, in host byte order; 0 when unknown.
unsigned short BoundPort(int fd);
