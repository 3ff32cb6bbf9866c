// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The machine's UTC clock as an NTP instant, and the calendar arithmetic beneath it.

#include <time.h>

#include <cstdint>

#include "platform/SystemTime.h"
#include "time/NTPTime.h"

/// 366 for a leap year of the Gregorian calendar, 365 otherwise.
int DaysInYear(int year);

/// A reading of `clock` as seconds since 1970-01-01 00:00:00 UTC (no leap seconds) and
/// its milliseconds (0..999), worked out from the broken-down UTC date and time.
void GetSecondsSince1970(SystemClock& clock, std::int64_t& seconds, std::uint16_t& milliseconds);

/// The instant `seconds` after 1970-01-01 00:00:00 UTC plus `milliseconds` (0..999) as
/// NTP time, exactly as a clock reading is made: whole milliseconds times 4294967, the
/// seconds wrapping modulo 2^32 in 2036.
CNTPTime NTPTimeFromUnix(std::int64_t seconds, std::uint16_t milliseconds);

/// The same instant without the wrap: from 2036-02-07 06:28:16 UTC on the seconds go on
/// past 2^32 into era 1. Before then it is NTPTimeFromUnix to the bit. This is the local
/// time that wire timestamps are placed in an era by, and the arrival time T4.
CNTPTime NTPTimeFromUnixUnwrapped(std::int64_t seconds, std::uint16_t milliseconds);

/// Nanoseconds (0..999999999) as a fraction word of the NTP 32.32 format: nanoseconds x
/// 2^32 / 10^9, truncated, so the word says the reading to a quarter of a nanosecond.
std::uint32_t FractionOfNanoseconds(long nanoseconds);

/// A clock reading `t` (UTC, since 1970) as NTP time without the wrap, the way the engine
/// stamps with it: to the whole millisecond as NTPTimeFromUnixUnwrapped makes it, or with
/// `fine` at the full resolution of the fraction word.
CNTPTime NTPTimeFromTimespec(const timespec& t, bool fine);

/// Reads a clock, the machine's unless another is given. Holds nothing but which clock;
/// each operation that needs the time makes its own.
class CNTPClock {
public:
    explicit CNTPClock(SystemClock& clock = MachineClock()) : m_clock(clock) {}

    /// The current UTC time to the millisecond, in [0, 2^32): seconds wrap in 2036.
    CNTPTime Now();

    /// The same reading without the wrap, as NTPTimeFromUnixUnwrapped makes it: equal to
    /// Now() before 2036-02-07 06:28:16 UTC, 2^32 seconds more than Now() in era 1.
    CNTPTime NowUnwrapped();

private:
    SystemClock& m_clock;
};
