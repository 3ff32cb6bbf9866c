// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemTime.h"

#include <ctime>

namespace {

class RealSystemClock : public SystemClock {
public:
    void Read(SYSTEMTIME& st) override { GetSystemTime(&st); }
};

}  // namespace

SystemClock& MachineClock() {
    static RealSystemClock clock;
    return clock;
}

void GetSystemTime(SYSTEMTIME* st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    st->wYear = static_cast<WORD>(utc.tm_year + 1900);
    st->wMonth = static_cast<WORD>(utc.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    st->wDay = static_cast<WORD>(utc.tm_mday);
    st->wHour = static_cast<WORD>(utc.tm_hour);
    st->wMinute = static_cast<WORD>(utc.tm_min);
    st->wSecond = static_cast<WORD>(utc.tm_sec);
    st->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
