// SPDX-License-Identifier: GPL-3.0-or-later
// A run's answers and their figures: what counts as an answer, and the statistics the
// summary and the graph show.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <vector>

#include "run/RunTally.h"
#include "run/Statistics.h"

namespace {

struct FiguresCase {
    const char* what;
    std::vector<double> values;
    double min, mean, max, deviation;
};

TEST(Statistics, FiguresOfTheValuesAdded) {
    const FiguresCase cases[] = {
        {"none", {}, 0, 0, 0, 0},
        {"one", {-0.25}, -0.25, -0.25, -0.25, 0},
        {"four", {3, 1, 4, 2}, 1, 2.5, 4, std::sqrt(1.25)},
        {"large values, small spread", {1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 1, 1e9 + 2, 1e9 + 3, std::sqrt(2.0 / 3)},
    };
    for (const FiguresCase& c : cases) {
        Statistics figures;
        for (double value : c.values) figures.Add(value);
        EXPECT_EQ(figures.Count(), c.values.size()) << c.what;
        EXPECT_EQ(figures.Min(), c.min) << c.what;
        EXPECT_EQ(figures.Max(), c.max) << c.what;
        EXPECT_DOUBLE_EQ(figures.Mean(), c.mean) << c.what;
        EXPECT_NEAR(figures.StandardDeviation(), c.deviation, 1e-9) << c.what;
    }
}

/// A reported message of `mode` with the figures of one sent at `second`, received and
/// answered one second later, read at T4 = 11 s: offset 0.5 s and delay 1 s when sent at
/// 10 s, offset 0 and delay 2 s at 9 s. It answers a request of server `server` (-1: none).
ReportedMessage Message(int mode, std::uint32_t second, int server = -1) {
    ReportedMessage m;
    m.request.server = server;
    m.header.li_vn_mode = static_cast<std::uint8_t>(0x18 | mode);
    m.header.originate = {htonl(second), 0};
    m.header.receive = {htonl(second + 1), 0};
    m.header.transmit = {htonl(second + 1), 0};
    m.times = DecodeTimes(m.header, CNTPTime(11, 0));
    m.figures = ComputeOffsetAndDelay(m.times);
    return m;
}

TEST(RunTally, CountsAnswersToRequestsOnly) {
    RunTally tally;
    // A server-mode message that answers no request is no answer, whatever its mode says.
    for (int mode : {kModeSymmetricActive, kModeSymmetricPassive, kModeClient, kModeServer, kModeBroadcast})
        EXPECT_FALSE(tally.Count(Message(mode, 10))) << "mode " << mode;

    EXPECT_TRUE(tally.Count(Message(kModeServer, 10, 0)));
    EXPECT_EQ(tally.Offsets().Max(), 0.5);
    EXPECT_EQ(tally.Delays().Min(), 1);
    EXPECT_TRUE(tally.Count(Message(kModeServer, 9, 3)));
    EXPECT_EQ(tally.Answers(), 2U);
    EXPECT_EQ(tally.Offsets().Min(), 0);
    EXPECT_EQ(tally.Delays().Max(), 2);

    tally.Reset();
    EXPECT_EQ(tally.Answers(), 0U);
    EXPECT_EQ(tally.Offsets().Count(), 0U);
}

}  // namespace
