// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeClock.h"

#include <cstdlib>
#include <ctime>

// The time stands still until Set or Advance changes it, and Read hands it out and counts the
// readings. The three share one mutex, so a test can move the clock while another thread reads it.
// ScopedTimeZone changes TZ for the whole process while it lives.
FakeClock::FakeClock(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    Set(year, month, day, hour, minute, second, millisecond);
}

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now.wYear = static_cast<WORD>(year);
    m_now.wMonth = static_cast<WORD>(month);
    m_now.wDay = static_cast<WORD>(day);
    m_now.wHour = static_cast<WORD>(hour);
    m_now.wMinute = static_cast<WORD>(minute);
    m_now.wSecond = static_cast<WORD>(second);
    m_now.wMilliseconds = static_cast<WORD>(millisecond);
}

void FakeClock::Advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const timespec now = TimespecOf(m_now);
    // Adding in whole milliseconds carries over by itself: 59.900 s plus 200 ms becomes 0.100 s of
    // the next minute.
    const long long ms = static_cast<long long>(now.tv_sec) * 1000 + m_now.wMilliseconds + by.count();
    timespec advanced{};
    advanced.tv_sec = static_cast<time_t>(ms / 1000);
    advanced.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    m_now = SystemTimeOf(advanced);
}

void FakeClock::Read(SYSTEMTIME& st) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++reads;
    st = m_now;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    const char* previous = std::getenv("TZ");
    m_hadPrevious = previous != nullptr;
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    if (m_hadPrevious) m_previous = previous;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_hadPrevious)
        setenv("TZ", m_previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
