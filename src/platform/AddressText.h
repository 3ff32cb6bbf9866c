#pragma once
/// IPv4 addresses as text.

#include <string>

#include "platform/Types.h"

/// Dotted text of an IPv4 address given in network byte order.
std::string DottedAddress(DWORD address);
