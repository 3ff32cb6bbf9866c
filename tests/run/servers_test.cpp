// SPDX-License-Identifier: GPL-3.0-or-later
// The servers of a run: what a server box text stands for, with and without every address
// of a name, and which servers disagree with the others.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run/Agreement.h"
#include "run/QueryRun.h"
#include "run/RunningMedian.h"
#include "run/ServerItems.h"
#include "run/ServerTallies.h"
#include "support/FakeResolver.h"

namespace {

// The tests drive a QueryRun over an endpoint that is never opened, with names answered by a
// FakeResolver, so they check how text becomes servers without relying on replies. The fixture
// fills the resolver, Start takes the text, and FixedLabels ticks until the servers are fixed,
// which already spends the first counted tick of the run. The later tests need no endpoint: they
// check the port errors of a server text, the two ways of computing a median, and the judgement of
// servers whose offsets stand apart.
constexpr int kFixTimeoutMs = 5000;

/// An endpoint that is never opened: it sends nothing, its run looks names up with `resolver`.
EndpointOptions Unopened(FakeResolver& resolver) {
    EndpointOptions options;
    options.resolver = &resolver;
    options.threads = false;
    return options;
}

/// Ticks `run` until its servers are fixed; their labels, or nothing when they never are.
std::vector<std::string> FixedLabels(QueryRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFixTimeoutMs);
    // Tick gives 0 while names are still being looked up, the number of servers asked once they
    // are fixed, and nothing when the run is over. Only 0 keeps the loop going, so the tick that
    // ends it has normally sent already, and callers must count it.
    while (run.Tick() == std::optional<std::size_t>(0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> labels;
    for (const RunServer& server : run.Servers()) labels.push_back(server.label);
    return labels;
}

class RunServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* address : {"127.0.0.21", "127.0.0.22", "::1", "127.0.0.21"})
            resolver.AddAddress("pool.test", address);
        resolver.AddAddress("ntp1.test", "127.0.0.31");
        resolver.AddAddress("ntp2.test", "127.0.0.32");
    }

    // Must stay declared before `endpoint`, which is built with a pointer to it; members go in
    // reverse order, so the resolver outlives the endpoint. Addresses added later in SetUp are
    // still found, as the pointer leads to this same object.
    FakeResolver resolver;
    CNTPSocket endpoint{Unopened(resolver)};
};

struct ServerBoxCase {
    const char* what;
    std::string text;
    bool allAddresses;
    std::vector<std::string> servers;  ///< as the run names them
};

TEST_F(RunServersTest, AServerBoxTextStandsForItsServers) {
    const ServerBoxCase cases[] = {
        {"one name", "ntp1.test", false, {"ntp1.test"}},
        {"two names", "ntp1.test ntp2.test", false, {"ntp1.test", "ntp2.test"}},
        {"a name and an IPv6 literal", "ntp1.test,2001:db8::7", false, {"ntp1.test", "2001:db8::7"}},
        {"literals in brackets and dotted", "[::1] 127.0.0.1", false, {"[::1]", "127.0.0.1"}},
        {"commas and spaces mixed, empty items", " ntp1.test, ,ntp2.test,,\t127.0.0.1 ", false,
         {"ntp1.test", "ntp2.test", "127.0.0.1"}},
        {"a server given twice", "ntp1.test ntp1.test", false, {"ntp1.test"}},
        {"nothing but separators is asked as it stands", " , ", false, {" , "}},
        {"a name with several addresses", "pool.test", false, {"pool.test"}},
        {"a name with several addresses, all of them", "pool.test", true,
         {"pool.test (127.0.0.21)", "pool.test (127.0.0.22)", "pool.test (::1)"}},
        {"all addresses keeps literals and names without any whole", "127.0.0.1 nowhere.test,pool.test", true,
         {"127.0.0.1", "nowhere.test", "pool.test (127.0.0.21)", "pool.test (127.0.0.22)", "pool.test (::1)"}},
        {"names, IPv4 and IPv6 in brackets with ports, a bare IPv6 address without",
         "ntp1.test:1123 127.0.0.1:4123,[::1]:5123 2001:db8::7", false,
         {"ntp1.test:1123", "127.0.0.1:4123", "[::1]:5123", "2001:db8::7"}},
        {"one host on two ports is two servers", "127.0.0.1:4123 127.0.0.1:4124", false,
         {"127.0.0.1:4123", "127.0.0.1:4124"}},
        {"every address of a name, on its port", "pool.test:1123", true,
         {"pool.test:1123 (127.0.0.21)", "pool.test:1123 (127.0.0.22)", "pool.test:1123 (::1)"}},
        {"a name on two ports, all of its addresses", "ntp1.test:1123 ntp1.test", true,
         {"ntp1.test:1123 (127.0.0.31)", "ntp1.test (127.0.0.31)"}},
    };
    for (const ServerBoxCase& c : cases) {
        // A new run for each case, so no servers or tick counts carry over from the case before.
        QueryRun run(endpoint);
        run.Start(c.text, c.allAddresses, 1, 0);
        EXPECT_EQ(FixedLabels(run), c.servers) << c.what;
    }
}

TEST_F(RunServersTest, EachAddressOfANameIsAskedAsALiteralAndNamedAfterTheName) {
    QueryRun run(endpoint);
    run.Start("ntp1.test pool.test", true, 3, 0);
    // One address of ntp1.test and three of pool.test make 4. This is an assertion that ends the
    // test, because the lines below index up to servers[3]. The call also spends the first of the
    // 3 ticks, which the counts below rely on.
    ASSERT_EQ(FixedLabels(run).size(), 4U);
    const std::vector<RunServer>& servers = run.Servers();
    EXPECT_EQ(servers[0].label, "ntp1.test (127.0.0.31)");
    EXPECT_EQ(servers[0].query, "127.0.0.31");
    EXPECT_EQ(servers[3].query, "::1");
    EXPECT_EQ(servers[3].given, "pool.test");
    // The tick that fixed them sent to every one; the rest of the run counts down from there.
    EXPECT_EQ(run.Ticks(), 1U);
    EXPECT_EQ(run.Remaining(), 2U);
    EXPECT_EQ(run.Tick(), std::optional<std::size_t>(4));
    EXPECT_EQ(run.Tick(), std::optional<std::size_t>(4));
    // The tick past the end returns nothing and is not counted, so Ticks() stays at 3.
    EXPECT_EQ(run.Tick(), std::nullopt);
    EXPECT_EQ(run.Ticks(), 3U);
}

TEST_F(RunServersTest, EachAddressOfANameWithAPortIsAskedOnThatPort) {
    QueryRun run(endpoint);
    run.Start("pool.test:1123", true, 1, 0);
    ASSERT_EQ(FixedLabels(run).size(), 3U);
    EXPECT_EQ(run.Servers()[0].query, "127.0.0.21:1123");
    // The port given with the name moves to each address. An IPv6 address gets brackets, since its
    // own colons would otherwise run into the one before the port.
    EXPECT_EQ(run.Servers()[2].query, "[::1]:1123");
    EXPECT_EQ(run.Servers()[2].given, "pool.test:1123");
}

struct ServerTextCase {
    const char* text;
    std::optional<std::string> error;
};

TEST(ServerItems, AServerTextIsRefusedForItsFirstBadPort) {
    // The accepted ports 1 and 65535 and the refused 0 and 65536 pin both ends of the range. The
    // third text holds two bad ports and must report only ntp2.test:0, the first. An IPv6 address
    // without brackets is taken whole, so its last group is not read as a port.
    const ServerTextCase cases[] = {
        {"", std::nullopt},
        {"ntp1.test:1 127.0.0.1:65535,[::1]:2 2001:db8::1", std::nullopt},
        {"ntp1.test ntp2.test:0,ntp3.test:65536",
         std::string("\"ntp2.test:0\": the port must be a number from 1 to 65535.")},
        {"[::1]:x", std::string("\"[::1]:x\": the port must be a number from 1 to 65535.")},
        {"ntp1.test, :123", std::string("\":123\": a server name or address must come before the port.")},
    };
    for (const ServerTextCase& c : cases) EXPECT_EQ(ServerTextError(c.text), c.error) << c.text;
}

TEST_F(RunServersTest, ANameStillLookedUpAfterItsPatienceStaysOneServer) {
    resolver.SetSilent(true);
    QueryRun run(endpoint);
    // Taken before Start, so the time measured below cannot come out shorter than the wait itself.
    const auto start = std::chrono::steady_clock::now();
    run.Start("pool.test 127.0.0.1", true, 2, 0);
    // Ticks while the name is on its way send nothing and are not counted.
    EXPECT_EQ(run.Tick(), std::optional<std::size_t>(0));
    EXPECT_EQ(run.Remaining(), 2U);
    // All addresses were asked for, but none arrived, so the name is kept as one server instead of
    // being dropped. kFixTimeoutMs has to be longer than the patience of the run, or FixedLabels
    // would give up first.
    EXPECT_EQ(FixedLabels(run), (std::vector<std::string>{"pool.test", "127.0.0.1"}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kMinQueryPatienceMs));
    // The ticks spent waiting cost nothing: of 2 ticks only the one that fixed the servers is
    // used.
    EXPECT_EQ(run.Remaining(), 1U);
}

TEST(Agreement, MedianOfValues) {
    EXPECT_EQ(Median({}), 0);
    EXPECT_EQ(Median({3, 1, 2}), 2);
    // An even count takes the mean of the two middle values, here (2 + 3) / 2, and the input need
    // not be sorted. No values at all give 0.
    EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
}

TEST(Agreement, TheRunningMedianIsTheMedianOfEveryValueSoFar) {
    // Seeded, so a failure shows the same values again; rising, falling, repeated and
    // random runs each move values between the halves in their own way.
    std::mt19937 random(25);
    std::uniform_real_distribution<double> any(-0.1, 0.1);
    // The last run holds 301 zeros as a mark; the loop below replaces them with random values.
    const std::vector<std::vector<double>> runs = {
        {}, {0.5}, {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}, {2, 2, 2, 1, 1, 3, 3, 2}, std::vector<double>(301)};
    // Copied, not referenced, because the marked run is overwritten while `runs` is const.
    for (std::vector<double> values : runs) {
        // The size alone tells the random run apart, so a listed run must not have 301 values.
        if (values.size() == 301)
            for (double& value : values) value = any(random);
        RunningMedian running;
        EXPECT_EQ(running.Median(), 0);
        std::vector<double> seen;
        for (const double value : values) {
            running.Add(value);
            seen.push_back(value);
            // Compared exactly and after each value, so both medians must do the same arithmetic.
            // The first mismatch ends the test, as later ones would only follow from it.
            ASSERT_EQ(running.Median(), Median(seen)) << "after " << seen.size() << " values";
        }
        EXPECT_EQ(running.Count(), values.size());
    }
}

// Both lists go by server: entry i of `disagreeing` is the verdict on entry i of `medians`.
struct AgreementCase {
    const char* what;
    std::vector<double> medians;  ///< seconds
    std::vector<bool> disagreeing;
};

TEST(Agreement, AServerFarFromTheOthersDisagrees) {
    // Distance alone does not decide. In the evenly spread case the outer servers lie 20 ms from
    // the middle value 0.02, well over 5 ms, and still agree. With two of five far off, the middle
    // value 0.0002 stays with the majority, so 0.05 and 0.051 are the ones flagged.
    const AgreementCase cases[] = {
        {"two cannot be judged", {0.0001, 0.05}, {false, false}},
        {"one of three 50 ms ahead", {0.0001, 0.0002, 0.0502}, {false, false, true}},
        {"one of three 4 ms ahead: within 5 ms", {0.0001, 0.0002, 0.0042}, {false, false, false}},
        {"one of three 50 ms behind", {-0.0498, 0.0001, 0.0002}, {true, false, false}},
        {"evenly spread: none lies beyond 3 deviations", {0, 0.01, 0.02, 0.03, 0.04},
         {false, false, false, false, false}},
        {"two of five far off", {0, 0.0001, 0.0002, 0.05, 0.051}, {false, false, false, true, true}},
        {"all alike", {0.001, 0.001, 0.001}, {false, false, false}},
    };
    for (const AgreementCase& c : cases) EXPECT_EQ(Disagreeing(c.medians), c.disagreeing) << c.what;
}

TEST(ServerTallies, AServerWithoutAnswersIsNeitherJudgedNorCounted) {
    ServerTallies tallies;
    // The 0 only keeps the indexes aligned with the servers; the loop below skips server 1, so it
    // is never added.
    const double offsets[] = {0.0001, 0, 0.0002, 0.0503};  // server 1 never answers
    for (std::size_t server : {0, 2, 3})
        for (int answer = 0; answer < 3; ++answer) tallies.Add(server, OffsetAndDelay{offsets[server], 0.001});
    EXPECT_EQ(tallies.Of(1).Answers(), 0U);
    EXPECT_EQ(tallies.Of(3).Answers(), 3U);
    // Asking for a server that was never added gives an empty tally, even past the highest index
    // used.
    EXPECT_EQ(tallies.Of(7).Answers(), 0U);
    // The verdict has one entry for each of the 4 servers asked about. Only three have answers,
    // and server 3 lies about 50 ms from the other two.
    EXPECT_EQ(tallies.Disagreeing(4), (std::vector<bool>{false, false, false, true}));
    tallies.Reset();
    // Still 4 entries after the reset, because the length comes from the argument and not from
    // what was added.
    EXPECT_EQ(tallies.Disagreeing(4), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
