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

/// The installed clock: the system's monotonic clock unless a test installed another.
MonotonicClock& CurrentMonotonicClock();

/// Installs `clock` for as long as this object lives.
class ScopedMonotonicClock {
public:
    explicit ScopedMonotonicClock(MonotonicClock& clock);
    ~ScopedMonotonicClock();
    ScopedMonotonicClock(const ScopedMonotonicClock&) = delete;
    ScopedMonotonicClock& operator=(const ScopedMonotonicClock&) = delete;

private:
    MonotonicClock* m_previous;
};
