// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Reading the machine's UTC clock, broken down to the millisecond or as a timespec.

#include <time.h>

#include "Types.h"

struct SYSTEMTIME {
    WORD wYear = 1970;
    WORD wMonth = 1;  ///< 1..12
    WORD wDayOfWeek = 4;
    WORD wDay = 1;  ///< 1..31
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;  ///< 0..999, truncated
};

/// Where clock readings come from. Abstract so tests can set the clock to any instant.
class SystemClock {
public:
    virtual ~SystemClock() = default;
    virtual void Read(SYSTEMTIME& st) = 0;
    /// The same reading as seconds and nanoseconds since 1970-01-01 00:00:00 UTC (no leap
    /// seconds). A clock that only breaks its reading down gets it from Read, to the
    /// millisecond; the machine's gives the nanoseconds.
    virtual timespec ReadTimespec();
};

/// The machine's clock, read with GetSystemTime.
SystemClock& MachineClock();

/// The current UTC date and time of the machine's clock.
void GetSystemTime(SYSTEMTIME* st);

/// A UTC date and time as seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
timespec TimespecOf(const SYSTEMTIME& st);
/// Seconds and nanoseconds since 1970 broken down to a UTC date and time, milliseconds
/// truncated.
SYSTEMTIME SystemTimeOf(const timespec& reading);
