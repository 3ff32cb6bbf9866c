// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPClock.h"

#include "time/TimeConstants.h"

namespace {

/// February always has 28 here; the leap day is added on its own.
constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

/// Leap years from year 1 up to and including `year`.
constexpr std::int64_t LeapYearsThrough(std::int64_t year) { return year / 4 - year / 100 + year / 400; }

/// Days from 1970-01-01 to January 1st of `year`: the sum of DaysInYear over the years
/// in between, in closed form since the clock is read for every datagram. 0 up to 1970.
std::int64_t DaysBeforeYear(int year) {
    if (year <= 1970) return 0;
    return 365 * static_cast<std::int64_t>(year - 1970) + LeapYearsThrough(year - 1) - LeapYearsThrough(1969);
}

}  // namespace

int DaysInYear(int year) {
    if (year % 400 == 0) return 366;
    if (year % 100 == 0) return 365;
    if (year % 4 == 0) return 366;
    return 365;
}

void GetSecondsSince1970(SystemClock& clock, std::int64_t& seconds, std::uint16_t& milliseconds) {
    SYSTEMTIME st;
    clock.Read(st);

    std::int64_t days = DaysBeforeYear(st.wYear);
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
    GetSecondsSince1970(m_clock, seconds, milliseconds);
    return NTPTimeFromUnix(seconds, milliseconds);
}

CNTPTime CNTPClock::NowUnwrapped() {
    std::int64_t seconds = 0;
    std::uint16_t milliseconds = 0;
    GetSecondsSince1970(m_clock, seconds, milliseconds);
    return NTPTimeFromUnixUnwrapped(seconds, milliseconds);
}

CNTPTime NTPTimeFromUnix(std::int64_t seconds, std::uint16_t milliseconds) {
    // Unsigned arithmetic: the NTP seconds wrap modulo 2^32 in 2036, by design.
    const auto ntpSeconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) +
                                                       static_cast<std::uint64_t>(kNTPTo1970Seconds));
    const std::uint32_t fraction = static_cast<std::uint32_t>(milliseconds) * kFractionPerMillisecond;
    return CNTPTime(ntpSeconds, fraction);
}

CNTPTime NTPTimeFromUnixUnwrapped(std::int64_t seconds, std::uint16_t milliseconds) {
    return NTPTimeFromSeconds(seconds + kNTPTo1970Seconds,
                              static_cast<std::uint32_t>(milliseconds) * kFractionPerMillisecond);
}

std::uint32_t FractionOfNanoseconds(long nanoseconds) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(nanoseconds) << 32) / kNanosecondsPerSecond);
}

CNTPTime NTPTimeFromTimespec(const timespec& t, bool fine) {
    if (!fine)
        return NTPTimeFromUnixUnwrapped(t.tv_sec, static_cast<std::uint16_t>(t.tv_nsec / kNanosecondsPerMillisecond));
    return NTPTimeFromSeconds(static_cast<std::int64_t>(t.tv_sec) + kNTPTo1970Seconds, FractionOfNanoseconds(t.tv_nsec));
}
