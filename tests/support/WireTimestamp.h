// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// NTP timestamps as they travel, for the messages the tests make by hand.

#include <arpa/inet.h>

#include <cstdint>

#include "ntp/NTPPacket.h"

/// 2010-03-15 08:30:45 UTC in NTP seconds: when the example messages were sent.
constexpr std::uint32_t kSeconds2010 = 0xCF486EB5;

/// The timestamp of `seconds` and `fraction`, given in host order, in network byte order.
inline NTPTimestamp Wire(std::uint32_t seconds, std::uint32_t fraction) { return {htonl(seconds), htonl(fraction)}; }
