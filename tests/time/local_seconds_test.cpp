// SPDX-License-Identifier: GPL-3.0-or-later
// The local date and time of whole seconds, with the text of recent seconds kept: always
// what localtime_r gives, across second boundaries and changes of the zone.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/FakeClock.h"
#include "time/LocalSeconds.h"

namespace {

/// 2010-03-15 08:30:45 UTC.
constexpr std::time_t kExample = 1268641845;

std::string Local(std::time_t since1970) {
    std::string text;
    if (!AppendLocalSecond(text, since1970)) return "(none)";
    return text;
}

/// What localtime_r and printf make of `since1970` in the zone as the C library has it now.
std::string Expected(std::time_t since1970) {
    std::tm local{};
    if (localtime_r(&since1970, &local) == nullptr) return "(none)";
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%02d/%02d %02d:%02d:%02d", static_cast<long long>(local.tm_year) + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

TEST(LocalSeconds, FollowsAChangeOfTzWithinOneSecond) {
    {
        ScopedTimeZone utc("UTC0");
        EXPECT_EQ(Local(kExample), "2010/03/15 08:30:45");
    }
    {
        ScopedTimeZone plusOne("<+01>-1");
        EXPECT_EQ(Local(kExample), "2010/03/15 09:30:45") << "the text kept for the UTC zone is not used";
    }
    ScopedTimeZone utc("UTC0");
    EXPECT_EQ(Local(kExample), "2010/03/15 08:30:45");
    // TZ changed without tzset: the zone is read again all the same, as tzset would read it.
    setenv("TZ", "<-05>5", 1);
    EXPECT_EQ(Local(kExample), "2010/03/15 03:30:45");
}

TEST(LocalSeconds, CountsAcrossSecondMinuteAndDayBoundaries) {
    ScopedTimeZone utc("UTC0");
    const std::time_t midnight = 1268697599;  // 2010-03-15 23:59:59 UTC
    EXPECT_EQ(Local(midnight), "2010/03/15 23:59:59");
    EXPECT_EQ(Local(midnight + 1), "2010/03/16 00:00:00");
    EXPECT_EQ(Local(midnight), "2010/03/15 23:59:59");
    EXPECT_EQ(Local(0), "1970/01/01 00:00:00");
    EXPECT_EQ(Local(253402300800), "10000/01/01 00:00:00") << "every digit of the year";
}

/// Seconds in runs, repeats and jumps, more of them than are kept, in zones with and without
/// daylight saving time, each zone switched to in the middle of a run: every text is the
/// one localtime_r gives at that moment.
TEST(LocalSeconds, AgreesWithLocaltimeInEveryPattern) {
    ScopedTimeZone restored("UTC0");  // the zone before this test comes back after it
    const unsigned seed = std::random_device{}();
    std::mt19937_64 random(seed);
    const char* zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30", "EST5EDT,M3.2.0,M11.1.0"};
    std::time_t second = kExample;
    for (int step = 0; step < 20000; ++step) {
        if (step % 2500 == 0) {
            setenv("TZ", zones[(step / 2500) % 4], 1);
            tzset();
        }
        switch (random() % 4) {
            case 0: break;  // the same second again
            case 1: ++second; break;
            case 2: second -= static_cast<std::time_t>(random() % 8); break;  // one of the last few
            default: second = static_cast<std::time_t>(random() % (std::time_t{1} << 34)); break;
        }
        ASSERT_EQ(Local(second), Expected(second)) << "second " << second << ", TZ " << getenv("TZ") << ", seed "
                                                   << seed;
    }
}

/// With TZ not set the zone comes from /etc/localtime. A child process replaces that file
/// in a mount namespace of its own (root only) and looks at one second before and after.
TEST(LocalSeconds, FollowsTheZoneFileFromTheNextSecondNotKept) {
    const char* plusOne = "/usr/share/zoneinfo/Etc/GMT-1";
    const char* plusTwo = "/usr/share/zoneinfo/Etc/GMT-2";
    if (access(plusOne, R_OK) != 0 || access(plusTwo, R_OK) != 0) GTEST_SKIP() << "no zone files (tzdata)";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("TZ");
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(plusOne, "/etc/localtime", nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        if (Local(kExample) != "2010/03/15 09:30:45") _exit(1);
        if (mount(plusTwo, "/etc/localtime", nullptr, MS_BIND, nullptr) != 0) _exit(77);
        // The kept second keeps its text; the next second looks at the file and reads it again.
        if (Local(kExample) != "2010/03/15 09:30:45") _exit(2);
        if (Local(kExample + 1) != "2010/03/15 10:30:46") _exit(3);
        if (Local(kExample) != "2010/03/15 10:30:45") _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of our own (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

}  // namespace
