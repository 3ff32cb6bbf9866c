// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>

#include "support/FakeClock.h"
#include "time/NTPClock.h"

namespace {

struct YearCase {
    int year;
    int days;
};

TEST(DaysInYear, FollowsTheGregorianRules) {
    for (const YearCase& c : {YearCase{1900, 365}, {2000, 366}, {2004, 366}, {2010, 365}, {2100, 365}, {2400, 366}})
        EXPECT_EQ(DaysInYear(c.year), c.days) << c.year;
}

std::int64_t SecondsAt(int year, int month, int day, int hour, int minute, int second) {
    FakeClock clock(year, month, day, hour, minute, second, 0);
    std::int64_t seconds = -1;
    std::uint16_t ms = 1;
    GetSecondsSince1970(clock, seconds, ms);
    return seconds;
}

/// The C library's answer for the same UTC date and time.
std::int64_t Timegm(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

TEST(GetSecondsSince1970, EpochGivesZeroAndKeepsMilliseconds) {
    FakeClock clock(1970, 1, 1, 0, 0, 0, 0);
    std::int64_t seconds = -1;
    std::uint16_t ms = 1;
    GetSecondsSince1970(clock, seconds, ms);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(ms, 0);

    clock.Set(2010, 3, 15, 8, 30, 45, 999);
    GetSecondsSince1970(clock, seconds, ms);
    EXPECT_EQ(seconds, 1268641845);
    EXPECT_EQ(ms, 999);
}

TEST(GetSecondsSince1970, LeapDaysAndCenturies) {
    EXPECT_EQ(SecondsAt(2024, 3, 1, 0, 0, 0) - SecondsAt(2024, 2, 29, 12, 0, 0), 43200);
    EXPECT_EQ(SecondsAt(2100, 3, 1, 0, 0, 0) - SecondsAt(2100, 2, 28, 0, 0, 0), 86400);
    EXPECT_EQ(SecondsAt(2000, 3, 1, 0, 0, 0) - SecondsAt(2000, 2, 28, 0, 0, 0), 2 * 86400);
}

TEST(GetSecondsSince1970, AgreesWithTimegmOnRandomDates) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int i = 0; i < 2000; ++i) {
        const int year = std::uniform_int_distribution<int>(1970, 2400)(random);
        const int month = std::uniform_int_distribution<int>(1, 12)(random);
        const int days = month == 2 ? (DaysInYear(year) == 366 ? 29 : 28)
                                    : (month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
        const int day = std::uniform_int_distribution<int>(1, days)(random);
        const int hour = std::uniform_int_distribution<int>(0, 23)(random);
        const int minute = std::uniform_int_distribution<int>(0, 59)(random);
        const int second = std::uniform_int_distribution<int>(0, 59)(random);
        ASSERT_EQ(SecondsAt(year, month, day, hour, minute, second), Timegm(year, month, day, hour, minute, second))
            << "seed " << seed << ": " << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":"
            << second;
    }
}

TEST(CNTPClockNow, HalfSecondReadsExactlyHalf) {
    FakeClock clock(2010, 3, 15, 8, 30, 45, 500);
    const CNTPTime now = CNTPClock(clock).Now();
    EXPECT_EQ(now.m_time, 3477630645.5);
    EXPECT_EQ(now.GetMilliseconds(), 500);
}

struct ReadBack {
    int written;
    int read;
};

TEST(CNTPClockNow, MillisecondsAreTruncatedAfterTheDivisor) {
    FakeClock clock(2010, 3, 15, 8, 30, 45, 0);
    for (const ReadBack& c : {ReadBack{0, 0}, {1, 0}, {2, 1}, {3, 2}, {500, 500}, {998, 998}, {999, 999}}) {
        clock.Set(2010, 3, 15, 8, 30, 45, c.written);
        EXPECT_EQ(CNTPClock(clock).Now().GetMilliseconds(), c.read) << c.written;
    }
}

TEST(CNTPClockNow, MillisecondsReadBackOneLowerFor568Of1000) {
    struct Instant {
        int year, month, day, hour, minute, second;
    };
    for (const Instant& at : {Instant{1970, 1, 1, 0, 0, 0}, {2010, 3, 15, 8, 30, 45}, {2024, 2, 29, 23, 59, 59},
                              {2036, 2, 7, 6, 28, 15}}) {
        FakeClock clock(at.year, at.month, at.day, at.hour, at.minute, at.second, 0);
        int lower = 0;
        for (int ms = 0; ms < 1000; ++ms) {
            clock.Set(at.year, at.month, at.day, at.hour, at.minute, at.second, ms);
            const int read = CNTPClock(clock).Now().GetMilliseconds();
            ASSERT_TRUE(read == ms || read == ms - 1) << ms;
            lower += read != ms;
        }
        EXPECT_EQ(lower, 568) << at.year;
    }
}

TEST(CNTPClockNow, SecondsWrapIn2036) {
    ScopedTimeZone utc("UTC0");
    FakeClock clock(2036, 2, 7, 6, 28, 15, 999);
    const CNTPTime last = CNTPClock(clock).Now();
    EXPECT_LT(last.m_time, 4294967296.0);
    EXPECT_GT(last.m_time, 4294967295.99);
    EXPECT_STREQ(last.Format(), "2036/02/07 06:28:15.999");

    clock.Set(2036, 2, 7, 6, 28, 16, 250);
    const CNTPTime wrapped = CNTPClock(clock).Now();
    EXPECT_EQ(wrapped.m_time, 250 * 4294967.0 / 4294967295.0) << "the seconds are 0, so nothing rounds the fraction up";
    EXPECT_STREQ(wrapped.Format(), "Invalid");
}

struct UnwrappedCase {
    int year, month, day, hour, minute, second, millisecond;
    std::int64_t eras;  ///< how many times 2^32 seconds the unwrapped reading is ahead of Now()
    const char* text;
};

TEST(CNTPClockNowUnwrapped, GoesOnPastTheWrapWhereNowStartsAgain) {
    ScopedTimeZone utc("UTC0");
    const UnwrappedCase cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, 0, "1970/01/01 00:00:00.000"},
        {2010, 3, 15, 8, 30, 45, 500, 0, "2010/03/15 08:30:45.500"},
        {2030, 6, 1, 12, 0, 0, 250, 0, "2030/06/01 12:00:00.250"},
        {2036, 2, 7, 6, 28, 15, 999, 0, "2036/02/07 06:28:15.999"},
        {2036, 2, 7, 6, 28, 16, 0, 1, "2036/02/07 06:28:16.000"},
        {2036, 2, 7, 6, 28, 17, 500, 1, "2036/02/07 06:28:17.500"},
        {2040, 1, 1, 0, 0, 0, 0, 1, "2040/01/01 00:00:00.000"},
        {2100, 2, 28, 23, 59, 59, 0, 1, "2100/02/28 23:59:59.000"},
        {2100, 3, 1, 0, 0, 0, 0, 1, "2100/03/01 00:00:00.000"},
        // The top bit of the wire seconds is set again, the reading still in era 1.
        {2104, 2, 26, 9, 42, 24, 0, 1, "2104/02/26 09:42:24.000"},
    };
    for (const UnwrappedCase& c : cases) {
        FakeClock clock(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        CNTPClock ntp(clock);
        const CNTPTime wrapped = ntp.Now();
        const CNTPTime unwrapped = ntp.NowUnwrapped();
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(unwrapped.Format(), c.text);
        std::int64_t wrappedSeconds = 0;
        std::int64_t unwrappedSeconds = 0;
        ASSERT_TRUE(TruncateToInt64(wrapped.m_time, wrappedSeconds));
        ASSERT_TRUE(TruncateToInt64(unwrapped.m_time, unwrappedSeconds));
        EXPECT_EQ(unwrappedSeconds - wrappedSeconds, c.eras * 4294967296LL);
        if (c.eras == 0) {
            EXPECT_EQ(unwrapped.m_time, wrapped.m_time) << "the same bits before the wrap";
        }
    }
}

TEST(NTPTimeFromUnixUnwrapped, KeepsTheEraThatNTPTimeFromUnixDrops) {
    const std::int64_t lastOfEraZero = 2085978495;  // 2036-02-07 06:28:15 UTC
    EXPECT_EQ(NTPTimeFromUnixUnwrapped(lastOfEraZero, 500).m_time, NTPTimeFromUnix(lastOfEraZero, 500).m_time);
    EXPECT_EQ(NTPTimeFromUnixUnwrapped(lastOfEraZero + 2, 500).m_time, 4294967297.5);
    EXPECT_LT(NTPTimeFromUnix(lastOfEraZero + 2, 500).m_time, 2.0);
}

}  // namespace
