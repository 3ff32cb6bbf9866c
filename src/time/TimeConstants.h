// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The fixed numbers of NTP time arithmetic, kept in one place.

#include <cstdint>

/// Seconds from 1900-01-01 00:00:00 UTC (NTP era 0) to 1970-01-01 00:00:00 UTC.
constexpr std::int64_t kNTPTo1970Seconds = 2208988800LL;

/// Seconds in one NTP era, the span of the 32-bit seconds word: era 1 starts at
/// 2036-02-07 06:28:16 UTC.
constexpr std::int64_t kSecondsPerEra = std::int64_t{1} << 32;

/// Turns a 32-bit fraction word into seconds. Deliberately 2^32 - 1, not 2^32, so a
/// fraction of 0xFFFFFFFF is exactly one second.
constexpr double kFractionDivisor = 4294967295.0;

/// Whole milliseconds times this give a fraction word. Deliberately the integer 4294967,
/// not 4294967.296, so 999 ms still fit in 32 bits.
constexpr std::uint32_t kFractionPerMillisecond = 4294967U;

constexpr double kMillisecondsPerSecond = 1000.0;
/// A clock reading's nanoseconds per millisecond and per second.
constexpr long kNanosecondsPerMillisecond = 1000000L;
constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ULL;
