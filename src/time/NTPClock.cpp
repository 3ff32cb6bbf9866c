#include "NTPClock.h"

#include "platform/SystemTime.h"
#include "time/TimeConstants.h"

namespace {

/// February always has 28 here; the leap day is added on its own.
constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

int DaysInYear(int year) {
    if (year % 400 == 0) return 366;
    if (year % 100 == 0) return 365;
    if (year % 4 == 0) return 366;
    return 365;
}

void GetSecondsSince1970(std::int64_t& seconds, std::uint16_t& milliseconds) {
    SYSTEMTIME st;
    GetSystemTime(&st);

    std::int64_t days = 0;
    for (int year = 1970; year < st.wYear; ++year) days += DaysInYear(year);
    if (DaysInYear(st.wYear) == 366 && st.wMonth >= 3) days += 1;
    // Bounded by the table, whatever month the clock reports.
    for (int month = 1; month < st.wMonth && month <= 12; ++month) days += kDaysPerMonth[month - 1];
    days += static_cast<std::int64_t>(st.wDay) - 1;

    seconds = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
    milliseconds = st.wMilliseconds;
}

CNTPTime CNTPClock::Now() {
    std::int64_t seconds = 0;
    std::uint16_t milliseconds = 0;
    GetSecondsSince1970(seconds, milliseconds);
    // Unsigned arithmetic: the NTP seconds wrap modulo 2^32 in 2036, by design.
    const auto ntpSeconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) +
                                                       static_cast<std::uint64_t>(kNTPTo1970Seconds));
    const std::uint32_t fraction = static_cast<std::uint32_t>(milliseconds) * kFractionPerMillisecond;
    return CNTPTime(ntpSeconds, fraction);
}
