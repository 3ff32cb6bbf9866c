// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A clock that reads whatever UTC date and time the test set. Safe to set from another
/// thread.

#include <chrono>
#include <mutex>
#include <string>

#include "platform/SystemTime.h"

class FakeClock : public SystemClock {
public:
    FakeClock(int year, int month, int day, int hour, int minute, int second, int millisecond);

    void Set(int year, int month, int day, int hour, int minute, int second, int millisecond);
    /// Moves the reading on by `by`.
    void Advance(std::chrono::milliseconds by);
    void Read(SYSTEMTIME& st) override;

    int reads = 0;  ///< how often the clock was read

private:
    /// A resolver's worker thread may set the clock while the endpoint reads it.
    std::mutex m_mutex;
    SYSTEMTIME m_now;
};

/// Sets TZ for the test's lifetime and restores the previous zone afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

private:
    std::string m_previous;
    bool m_hadPrevious;
};
