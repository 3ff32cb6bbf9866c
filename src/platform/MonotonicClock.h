// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A clock that only moves forward, for measuring intervals that setting the wall clock
/// must not disturb.

#include <cstdint>

/// Where interval readings come from. Abstract so tests can move time on at will.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    /// Milliseconds since an arbitrary fixed point.
    virtual std::int64_t Milliseconds() = 0;
};

/// The system's monotonic clock.
MonotonicClock& SteadyClock();
