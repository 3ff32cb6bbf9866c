// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "names/HostLookups.h"
#include "names/dnscache.h"
#include "platform/AddressText.h"
#include "platform/ResolverPool.h"
#include "support/FakeResolver.h"

namespace {

using namespace std::chrono;

/// Far longer than a lookup the fake answers at once takes on a loaded machine.
constexpr seconds kPatience(10);

std::string Stranger(unsigned n) { return DottedAddress(htonl(0xC6120000U + n)); }

/// One pool, as in the endpoint, with the share the run's names are looked up on, and a
/// resolver that counts the lookups that went into it, answered or not.
class SharedResolverPool : public ::testing::Test {
protected:
    SharedResolverPool() {
        resolver.onAsk = [this] { ++asked; };
    }

    /// Waits until every worker a flood can take is inside the resolver, and a little
    /// longer for any thread still starting to take its job, so the lookup that follows
    /// finds no worker free but those the flood may not take.
    void LetTheFloodSettle(std::size_t workers = kResolverShareThreads) {
        const auto deadline = steady_clock::now() + kPatience;
        while (asked < workers && steady_clock::now() < deadline) std::this_thread::yield();
        std::this_thread::sleep_for(milliseconds(100));
    }

    FakeResolver resolver;
    std::atomic<std::size_t> asked{0};
    ResolverPool pool;
    ResolverPool::Share runNames{pool};
};

/// Whichever of the forward lookups and the reverse cache floods a resolver that never
/// answers it, the other's lookups still come.
TEST_F(SharedResolverPool, AReverseFloodDoesNotHoldUpAForwardLookup) {
    resolver.AddAddress("ntp.example", "192.0.2.5");
    resolver.SetSilent(true, FakeResolver::Lookups::Reverse);
    dnscache cache(resolver, pool, kNameCacheCapacity, milliseconds(0));
    HostLookups lookups(resolver, runNames);

    // A stranger sends from thousands of addresses, each of them named in vain.
    for (unsigned n = 0; n < 5000; ++n) cache.Lookup(Stranger(n));
    LetTheFloodSettle();
    ASSERT_TRUE(lookups.Start("ntp.example"));
    std::vector<HostLookups::Result> results = lookups.Wait(steady_clock::now() + kPatience);
    ASSERT_EQ(results.size(), 1U) << "the forward lookup waited behind the reverse ones";
    EXPECT_TRUE(results[0].found);
    EXPECT_EQ(resolver.ForwardLookups(), 1);
}

TEST_F(SharedResolverPool, ForwardLookupsThatHangDoNotHoldUpTheReverseCache) {
    resolver.AddName("192.0.2.7", "peer.example");
    resolver.SetSilent(true, FakeResolver::Lookups::Forward);
    // The run's names are looked up on one share from two places, as the run and the
    // endpoint do.
    HostLookups run(resolver, runNames);
    HostLookups sender(resolver, runNames);
    dnscache cache(resolver, pool, kNameCacheCapacity, duration_cast<milliseconds>(kPatience));

    for (int n = 0; n < 100; ++n) {
        run.Start("silent" + std::to_string(n) + ".example");
        sender.Start("silent" + std::to_string(n) + ".example");
    }
    LetTheFloodSettle();
    EXPECT_EQ(cache.Lookup("192.0.2.7"), "peer.example");
}

/// The reverse cache and the run's names both stuck in a resolver that answers nothing:
/// another user's job still finds a thread.
TEST_F(SharedResolverPool, UsersStuckInASilentResolverLeaveAThreadForAnother) {
    resolver.SetSilent(true);
    dnscache cache(resolver, pool, kNameCacheCapacity, milliseconds(0));
    HostLookups run(resolver, runNames);
    for (unsigned n = 0; n < 5000; ++n) cache.Lookup(Stranger(n));
    for (int n = 0; n < 100; ++n) run.Start("silent" + std::to_string(n) + ".example");
    LetTheFloodSettle(2 * kResolverShareThreads);

    std::atomic<bool> ran{false};
    ResolverPool::Share other(pool);
    ASSERT_TRUE(other.TryRun([&ran] { ran = true; }));
    const auto deadline = steady_clock::now() + kPatience;
    while (!ran && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(ran) << "a third user's job waited for the stuck ones";
}

}  // namespace
