// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "names/dnscache.h"
#include "platform/AddressText.h"
#include "support/FakeResolver.h"

namespace {

using namespace std::chrono;

/// Long enough for a worker to answer on a machine busy with other work: these tests are
/// about what is remembered, not about how long a lookup may take.
constexpr milliseconds kPatientWait(10000);

std::vector<std::string> CachedAddresses(const dnscache& cache) {
    std::vector<std::string> addresses;
    for (const CDNSStruct& entry : cache.Entries()) addresses.push_back(entry.m_address.Text());
    return addresses;
}

TEST(dnscache, ResolvesOnceAndRemembersTheName) {
    FakeResolver resolver;
    resolver.AddName("192.0.2.7", "ntp.example");
    ResolverPool pool;
    dnscache cache(resolver, pool, kNameCacheCapacity, kPatientWait);
    EXPECT_TRUE(cache.Entries().empty());

    EXPECT_EQ(cache.Lookup("192.0.2.7"), "ntp.example");
    EXPECT_EQ(cache.Lookup("192.0.2.7"), "ntp.example");
    EXPECT_EQ(resolver.ReverseLookups(), std::vector<std::string>{"192.0.2.7"});
}

TEST(dnscache, RemembersAFailureAsTheDottedText) {
    FakeResolver resolver;
    ResolverPool pool;
    dnscache cache(resolver, pool, kNameCacheCapacity, kPatientWait);
    EXPECT_EQ(cache.Lookup("0.0.0.0"), "0.0.0.0");
    resolver.AddName("0.0.0.0", "appeared.later");
    EXPECT_EQ(cache.Lookup("0.0.0.0"), "0.0.0.0");
    EXPECT_EQ(resolver.ReverseLookups().size(), 1U);
}

TEST(dnscache, HoldsOneEntryPerAddressMostRecentlyUsedFirst) {
    FakeResolver resolver;
    resolver.AddName("10.0.0.2", "two");
    ResolverPool pool;
    dnscache cache(resolver, pool, kNameCacheCapacity, kPatientWait);
    for (const char* address : {"10.0.0.3", "10.0.0.2", "10.0.0.3", "10.0.0.1", "10.0.0.2", "10.0.0.1"})
        cache.Lookup(address);

    EXPECT_EQ(CachedAddresses(cache),
              (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(cache.Entries().front().m_strHostName, "10.0.0.1");
    EXPECT_EQ(std::next(cache.Entries().begin())->m_strHostName, "two");
    EXPECT_EQ(resolver.ReverseLookups().size(), 3U);
}

TEST(dnscache, ASilentResolverCostsOneBoundedWaitAndTheNameIsUsedOnceItComes) {
    FakeResolver resolver;
    resolver.AddName("192.0.2.7", "late.example");
    resolver.SetSilent(true);
    const milliseconds wait(300);  // long, so a loaded machine cannot blur the two cases
    ResolverPool pool;
    dnscache cache(resolver, pool, kNameCacheCapacity, wait);

    const auto start = steady_clock::now();
    EXPECT_EQ(cache.Lookup("192.0.2.7"), "192.0.2.7");
    EXPECT_GE(steady_clock::now() - start, wait);
    // The same address again while its lookup hangs: no second wait, no second lookup.
    const auto again = steady_clock::now();
    EXPECT_EQ(cache.Lookup("192.0.2.7"), "192.0.2.7");
    EXPECT_LT(steady_clock::now() - again, wait / 2) << "not waited for again";

    resolver.SetSilent(false);
    const auto deadline = steady_clock::now() + seconds(5);
    std::string name;
    while ((name = cache.Lookup("192.0.2.7")) != "late.example" && steady_clock::now() < deadline) {
    }
    EXPECT_EQ(name, "late.example");
    EXPECT_EQ(resolver.ReverseLookups().size(), 1U);
}

TEST(dnscache, WhenFullForgetsTheLeastRecentlyUsedAddress) {
    FakeResolver resolver;
    constexpr std::size_t kCapacity = 8;
    ResolverPool pool;
    dnscache cache(resolver, pool, kCapacity);
    auto dotted = [](unsigned n) { return DottedAddress(htonl(0x0A000000U + n)); };

    for (unsigned n = 0; n < kCapacity; ++n) cache.Lookup(dotted(n));
    cache.Lookup(dotted(0));  // 0 is used again, so 1 is now the least recent
    cache.Lookup(dotted(kCapacity));
    EXPECT_EQ(cache.Entries().size(), kCapacity);
    EXPECT_EQ(resolver.ReverseLookups().size(), kCapacity + 1);

    cache.Lookup(dotted(0));
    EXPECT_EQ(resolver.ReverseLookups().size(), kCapacity + 1) << "0 was kept";
    cache.Lookup(dotted(1));
    EXPECT_EQ(resolver.ReverseLookups().size(), kCapacity + 2) << "1 was forgotten and is asked for again";
    EXPECT_EQ(resolver.ReverseLookups().back(), "10.0.0.1");
}

/// Resident memory of this process in kB.
long ResidentKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    if (status != nullptr) std::fclose(status);
    return kb;
}

/// Finds no name for any address and only counts the lookups, keeping nothing.
class CountingResolver : public Resolver {
public:
    bool HostName(std::string&) override { return false; }
    bool HostByName(const std::string&, int, std::vector<NetAddress>&) override { return false; }
    bool HostByAddr(const NetAddress&, std::string&) override {
        ++lookups;
        return false;
    }
    std::atomic<std::size_t> lookups{0};
};

TEST(dnscache, MemoryStaysFlatOverAMillionDistinctAddresses) {
    // Never destroyed, as the system's resolver: the workers are not joined, and one may
    // still be inside a lookup while the test program exits.
    static CountingResolver& resolver = *new CountingResolver;
    // Without a wait the million lookups go as fast as the workers can be handed them;
    // names keep coming in and pushing older ones out all along.
    ResolverPool pool;
    dnscache cache(resolver, pool, kNameCacheCapacity, milliseconds(0));
    auto lookupRange = [&cache](unsigned first, unsigned count) {
        for (unsigned n = first; n < first + count; ++n) cache.Lookup(DottedAddress(htonl(0x0A000000U + n)));
    };
    // Fill the cache once, then see what the rest of the million adds.
    lookupRange(0, 2 * kNameCacheCapacity);
    const long filled = ResidentKilobytes();
    lookupRange(2 * kNameCacheCapacity, 1000000 - 2 * kNameCacheCapacity);
    EXPECT_EQ(cache.Entries().size(), kNameCacheCapacity);
    // Names came in all along, far more than the cache holds, so older ones were pushed out;
    // how many more depends on how much CPU the workers got beside the loop.
    EXPECT_GT(resolver.lookups, 2 * kNameCacheCapacity);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // AddressSanitizer holds freed memory back on purpose, and ThreadSanitizer's own shadow
    // and access history grow with the run, so only a plain build says this.
    // A leak of even a few bytes per address would be several MB over the million; the
    // allocator's own arenas for the workers' threads move by about a megabyte either way.
    EXPECT_LT(ResidentKilobytes() - filled, 2048) << "kB grown after the cache was full";
#else
    (void)filled;
#endif
}

}  // namespace
