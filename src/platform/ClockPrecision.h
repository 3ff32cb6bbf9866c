// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// How finely the machine's clock can be read, measured as NTP servers measure it.

#include <cstdint>

/// The finest precision said: below it a fraction word has fewer than 3 bits left.
constexpr std::int8_t kFinestClockPrecision = -29;

/// The base-2 logarithm of the smallest step between two readings of CLOCK_REALTIME in a
/// row, rounded up: -25 for a clock that reads in 20 ns. Never below kFinestClockPrecision
/// nor above 0.
std::int8_t MeasureClockPrecision();
