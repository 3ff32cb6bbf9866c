// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemTime.h"

#include <ctime>

namespace {

// Converts between timespec and the broken-down SYSTEMTIME, and reads CLOCK_REALTIME in either
// form. A clock that overrides only Read gets its timespec through TimespecOf; this one overrides
// both, so its nanoseconds survive.
class RealSystemClock : public SystemClock {
public:
    void Read(SYSTEMTIME& st) override { GetSystemTime(&st); }
    timespec ReadTimespec() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }
};

constexpr long kNanosecondsPerMillisecond = 1000000;

}  // namespace

timespec SystemClock::ReadTimespec() {
    SYSTEMTIME st;
    Read(st);
    return TimespecOf(st);
}

timespec TimespecOf(const SYSTEMTIME& st) {
    std::tm utc{};
    // tm counts years from 1900 and months from 0: 2024 and 3 become 124 and 2.
    utc.tm_year = st.wYear - 1900;
    utc.tm_mon = st.wMonth - 1;
    utc.tm_mday = st.wDay;
    utc.tm_hour = st.wHour;
    utc.tm_min = st.wMinute;
    utc.tm_sec = st.wSecond;
    timespec reading{};
    // timegm takes the fields as UTC, where mktime would apply the local time zone.
    reading.tv_sec = timegm(&utc);
    reading.tv_nsec = static_cast<long>(st.wMilliseconds) * kNanosecondsPerMillisecond;
    return reading;
}

SystemClock& MachineClock() {
    static RealSystemClock clock;
    return clock;
}

void GetSystemTime(SYSTEMTIME* st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *st = SystemTimeOf(now);
}

SYSTEMTIME SystemTimeOf(const timespec& reading) {
    std::tm utc{};
    gmtime_r(&reading.tv_sec, &utc);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(utc.tm_year + 1900);
    st.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    st.wDay = static_cast<WORD>(utc.tm_mday);
    st.wHour = static_cast<WORD>(utc.tm_hour);
    st.wMinute = static_cast<WORD>(utc.tm_min);
    st.wSecond = static_cast<WORD>(utc.tm_sec);
    // Integer division drops the remainder: 1999999 ns gives 1 ms, which TimespecOf turns back
    // into 1000000 ns.
    st.wMilliseconds = static_cast<WORD>(reading.tv_nsec / kNanosecondsPerMillisecond);
    return st;
}
