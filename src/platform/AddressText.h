// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// IPv4 addresses as text.

#include <netinet/in.h>

#include <string>

#include "platform/Types.h"

/// Dotted text of an IPv4 address given in network byte order.
std::string DottedAddress(DWORD address);

/// The local port socket `fd` is bound to, in host byte order; 0 when unknown.
unsigned short BoundPort(int fd);
