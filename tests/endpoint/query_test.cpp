// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>

#include "EndpointFixture.h"

namespace {

using namespace std::chrono;
using QueryTest = EndpointFixture;

TEST_F(QueryTest, UnresolvableNameShowsTheLineOncePerRequestAndIsAskedForOncePerRun) {
    const int before = resolver.ForwardLookups();  // the machine's own name
    EXPECT_TRUE(endpoint.Query("no.such.host"));
    EXPECT_TRUE(endpoint.Query("no.such.host"));
    ASSERT_TRUE(PumpUntil([this] { return sink.lines.size() == 2; }));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{kNoAddressLine, kNoAddressLine}));
    // Once the resolver said no, the run's next request fails without asking it again.
    EXPECT_TRUE(endpoint.Query("no.such.host"));
    ASSERT_TRUE(PumpUntil([this] { return sink.lines.size() == 3; }));
    EXPECT_EQ(sink.lines.back(), kNoAddressLine);
    EXPECT_EQ(resolver.ForwardLookups(), before + 1);

    endpoint.BeginRun(Book(2));
    EXPECT_TRUE(endpoint.Query("no.such.host"));
    ASSERT_TRUE(PumpUntil([this] { return sink.lines.size() == 4; }));
    EXPECT_EQ(resolver.ForwardLookups(), before + 2) << "a new run asks again";
}

TEST_F(QueryTest, ASilentResolverGivesUpEachRequestAfterItsPatienceWithoutBlocking) {
    resolver.SetSilent(true);
    endpoint.BeginRun(Book(1, {}, 100));  // patience is at least a second
    const auto start = steady_clock::now();
    EXPECT_TRUE(endpoint.Query("silent.example"));
    EXPECT_LT(steady_clock::now() - start, milliseconds(250)) << "Query returns at once";
    ASSERT_TRUE(PumpUntil([this] { return !sink.lines.empty(); }, 5000));
    const auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(kMinQueryPatienceMs));
    EXPECT_LT(waited, milliseconds(kMinQueryPatienceMs + 1500));
    EXPECT_EQ(sink.lines, std::vector<std::string>{kNoAddressLine});
}

TEST_F(QueryTest, StopRunDropsTheRequestsStillWaitingForTheirName) {
    resolver.SetSilent(true);
    endpoint.BeginRun(Book(1));
    EXPECT_TRUE(endpoint.Query("silent.example"));
    endpoint.StopRun();
    EXPECT_FALSE(PumpUntil([this] { return !sink.lines.empty(); }, kMinQueryPatienceMs + 300));
}

TEST_F(QueryTest, WithoutASocketNothingIsAskedFor) {
    CNTPSocket unopened;
    EXPECT_FALSE(unopened.Query("127.0.0.3"));
}

}  // namespace
