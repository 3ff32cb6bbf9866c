// SPDX-License-Identifier: GPL-3.0-or-later
// A run's answers and their figures: what counts as an answer, and the statistics the
// summary and the graph show.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "run/RunFigures.h"
#include "run/RunTally.h"
#include "run/ServerTallies.h"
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

/// Counts `message` in `figures` as the report does.
bool Count(RunFigures& figures, const ReportedMessage& message) {
    return figures.Count(message.request.run, message.request.server, message.figures);
}

/// The run's answers and each server's, as Read gives them.
std::vector<std::size_t> Answers(const RunFigures& figures, std::size_t servers) {
    return figures.Read([servers](const RunTally& whole, const ServerTallies& each) {
        std::vector<std::size_t> answers{whole.Answers()};
        for (std::size_t server = 0; server < servers; ++server) answers.push_back(each.Of(server).Answers());
        return answers;
    });
}

TEST(RunFigures, CountsAnswersToRequestsOfItsOwnRunOnly) {
    RunFigures figures;
    figures.Start(7);
    struct Case {
        const char* what;
        unsigned run;
        int server;
        bool counts;
    };
    const Case cases[] = {
        {"a message that answers no request", 7, -1, false},
        {"a late answer to the last run", 6, 0, false},
        {"an answer to a later run", 8, 0, false},
        {"an answer of server 0", 7, 0, true},
        {"an answer of server 3", 7, 3, true},
    };
    for (const Case& c : cases) {
        // Sent at 10 s for server 0 (offset 0.5 s, delay 1 s), at 9 s otherwise (0 s, 2 s).
        ReportedMessage message = Message(kModeServer, c.server == 0 ? 10 : 9, c.server);
        message.request.run = c.run;
        EXPECT_EQ(Count(figures, message), c.counts) << c.what;
    }
    EXPECT_EQ(Answers(figures, 4), (std::vector<std::size_t>{2, 1, 0, 0, 1}));
    figures.Read([](const RunTally& whole, const ServerTallies& each) {
        EXPECT_EQ(whole.Offsets().Max(), 0.5);
        EXPECT_EQ(whole.Offsets().Min(), 0);
        EXPECT_EQ(whole.Delays().Max(), 2);
        EXPECT_EQ(each.Of(3).Delays().Min(), 2);
    });

    // Answers the engine matched count, whether the report kept up with them or not.
    auto book = std::make_shared<RunBook>(7, std::vector<std::string>{"a", "b", "c", "d"}, 1000);
    for (int i = 0; i < 3; ++i) book->CountAnswer(0);
    book->CountAnswer(3);
    figures.Fix(book);
    EXPECT_EQ(Answers(figures, 4), (std::vector<std::size_t>{4, 3, 0, 0, 1}));

    // A new run starts from nothing, and no run (0, as after Clear) counts nothing.
    figures.Start(8);
    EXPECT_EQ(Answers(figures, 4), (std::vector<std::size_t>{0, 0, 0, 0, 0}));
    figures.Fix(book);
    EXPECT_EQ(Answers(figures, 1), (std::vector<std::size_t>{0, 0})) << "the book of another run is not taken";
    figures.Start(0);
    ReportedMessage message = Message(kModeServer, 10, 0);
    message.request.run = 0;
    EXPECT_FALSE(Count(figures, message));
}

}  // namespace
