// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/FakeClock.h"
#include "time/NTPClock.h"
#include "time/NTPTime.h"

namespace {

CNTPTime Seconds(double value) {
    CNTPTime t;
    t.m_time = value;
    return t;
}

TEST(CNTPTime, ConstructsWithTheTwoToThe32MinusOneDivisor) {
    EXPECT_EQ(CNTPTime().m_time, 0.0);
    EXPECT_EQ(CNTPTime(5, 0xFFFFFFFF).m_time, 6.0);
    EXPECT_EQ(CNTPTime(0xFFFFFFFF, 0xFFFFFFFF).m_time, 4294967296.0);
    EXPECT_EQ(CNTPTime(0, 0x80000000).m_time, 0.5000000001164153);
}

struct Rendering {
    const char* tz;
    CNTPTime value;
    const char* text;
};

TEST(CNTPTime, FormatsLocalDateAndTime) {
    FakeClock clock(2010, 3, 15, 8, 30, 45, 500);
    const CNTPTime example = CNTPClock(clock).Now();
    const Rendering cases[] = {
        {"UTC0", example, "2010/03/15 08:30:45.500"},
        {"<+01>-1", example, "2010/03/15 09:30:45.500"},
        {"UTC0", CNTPTime(0xFFFFFFFF, 0xFFFFFFFF), "2036/02/07 06:28:16.000"},
        // Era 1: seconds from 2^32 on.
        {"UTC0", NTPTimeFromSeconds(4294967297LL, 0x40000000), "2036/02/07 06:28:17.250"},
        {"<+01>-1", NTPTimeFromSeconds(4294967296LL, 0), "2036/02/07 07:28:16.000"},
        {"UTC0", NTPTimeFromSeconds(6316531199LL, 0x80000000), "2100/02/28 23:59:59.500"},
        {"UTC0", CNTPTime(2208988800U, 0), "1970/01/01 00:00:00.000"},
        {"UTC0", CNTPTime(0, 0), "Invalid"},
        {"UTC0", Seconds(2208988800.0 - 0.001), "Invalid"},
        {"<+01>-1", Seconds(2208988800.0 - 0.001), "Invalid"},
        // Far beyond one NTP era the year grows past four digits and keeps every digit.
        {"UTC0", Seconds(2208988800.0 + 253402300799.0), "9999/12/31 23:59:59.000"},
        {"UTC0", Seconds(2208988800.0 + 253402300800.0 + 0.0015), "10000/01/01 00:00:00.001"},
        {"UTC0", Seconds(2208988800.0 + 1e15), "31690708/07/05 01:46:40.000"},
    };
    for (const Rendering& c : cases) {
        ScopedTimeZone zone(c.tz);
        EXPECT_STREQ(c.value.Format(), c.text) << c.tz << " " << c.value.m_time;
    }
}

TEST(CNTPTime, FormatOfValuesOutsideAnyCalendarIsInvalid) {
    ScopedTimeZone utc("UTC0");
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {-1.0, -1e300, -inf, inf, std::nan(""), 1e300, 9223372036854775808.0, 4.6e18})
        EXPECT_STREQ(Seconds(value).Format(), "Invalid") << value;
}

TEST(CNTPTime, FormatSharesOneBufferThatInvalidLeavesAlone) {
    ScopedTimeZone utc("UTC0");
    const char* first = CNTPTime(2208988800U, 0).Format();
    const std::string firstText = first;
    CNTPTime(0, 0).Format();
    EXPECT_EQ(std::string(first), firstText);
    CNTPTime(0xFFFFFFFF, 0xFFFFFFFF).Format();
    EXPECT_STREQ(first, "2036/02/07 06:28:16.000");
}

TEST(CNTPTime, MillisecondsOutsideAClockReadingAreDefined) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int ms;
    };
    for (const Case& c : {Case{4294967296.0 + 0.5, 500}, {1099511627776.25, 250}, {1e300, 0}, {-1.5, -500},
                          {-1e300, 0}, {inf, 0}, {-inf, 0}, {std::nan(""), 0}})
        EXPECT_EQ(Seconds(c.value).GetMilliseconds(), c.ms) << c.value;
}

TEST(CNTPTime, DifferencesStayNegativeAndSumsHalve) {
    const std::uint32_t s = 3477630645U;
    const CNTPTime later(s + 1, 0);
    const CNTPTime earlier(s, 500 * 4294967U);
    EXPECT_EQ((later - earlier).m_time, 0.5);
    EXPECT_EQ((earlier - later).m_time, -0.5);
    EXPECT_EQ(((Seconds(0.25) + Seconds(0.75)) / 2).m_time, 0.5);
    EXPECT_EQ((Seconds(1.0) - Seconds(5e9)).m_time, 1.0 - 5e9);
}

TEST(CNTPTime, FormatsToTheNearestMicrosecond) {
    ScopedTimeZone utc("UTC0");
    struct Case {
        long nanoseconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "2010/03/15 08:30:45.000000"}, Case{1000, "2010/03/15 08:30:45.000001"},
                          Case{123456789, "2010/03/15 08:30:45.123457"},
                          Case{999999000, "2010/03/15 08:30:45.999999"},
                          // Rounded up into the next second, minute and hour.
                          Case{999999900, "2010/03/15 08:30:46.000000"}}) {
        EXPECT_EQ(FormatMicroseconds(NTPTimeFromTimespec(timespec{1268641845, c.nanoseconds}, true)), c.text)
            << c.nanoseconds;
    }
    EXPECT_EQ(FormatMicroseconds(NTPTimeFromTimespec(timespec{1268643599, 999999900}, true)),
              "2010/03/15 09:00:00.000000");
    EXPECT_EQ(FormatMicroseconds(CNTPTime(0, 0)), "Invalid");
    // The shared buffer of Format is left alone.
    const char* shared = CNTPTime(2208988800U, 0).Format();
    FormatMicroseconds(CNTPTime(3000000000U, 0));
    EXPECT_STREQ(shared, "1970/01/01 00:00:00.000");
}

TEST(NTPTimeFromTimespec, IsTheMillisecondReadingOrTheFineOne) {
    const timespec t{1268641845, 500999999};
    EXPECT_EQ(NTPTimeFromTimespec(t, false).m_time, NTPTimeFromUnixUnwrapped(1268641845, 500).m_time);
    EXPECT_NEAR(NTPTimeFromTimespec(t, true).m_time - 3477630645.0, 0.500999999, 5e-7);
    // Past the wrap of 2036 the fine reading goes on into era 1, as the coarse one does.
    const timespec afterWrap{2085978497, 250000000};
    EXPECT_EQ(NTPTimeFromTimespec(afterWrap, true).m_time, 4294967297.25);
    EXPECT_EQ(NTPTimeFromTimespec(afterWrap, false).m_time, NTPTimeFromUnixUnwrapped(2085978497, 250).m_time);
}

}  // namespace
