// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeClock.h"

#include <cstdlib>
#include <ctime>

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
    std::tm fields{};
    fields.tm_year = m_now.wYear - 1900;
    fields.tm_mon = m_now.wMonth - 1;
    fields.tm_mday = m_now.wDay;
    fields.tm_hour = m_now.wHour;
    fields.tm_min = m_now.wMinute;
    fields.tm_sec = m_now.wSecond;
    const long long ms = static_cast<long long>(timegm(&fields)) * 1000 + m_now.wMilliseconds + by.count();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    gmtime_r(&seconds, &fields);
    m_now.wYear = static_cast<WORD>(fields.tm_year + 1900);
    m_now.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    m_now.wDay = static_cast<WORD>(fields.tm_mday);
    m_now.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    m_now.wHour = static_cast<WORD>(fields.tm_hour);
    m_now.wMinute = static_cast<WORD>(fields.tm_min);
    m_now.wSecond = static_cast<WORD>(fields.tm_sec);
    m_now.wMilliseconds = static_cast<WORD>(ms % 1000);
}

void FakeClock::Read(SYSTEMTIME& st) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++reads;
    st = m_now;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    const char* previous = std::getenv("TZ");
    m_hadPrevious = previous != nullptr;
    if (m_hadPrevious) m_previous = previous;
    setenv("TZ", tz, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_hadPrevious)
        setenv("TZ", m_previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
