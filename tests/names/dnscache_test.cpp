#include <gtest/gtest.h>

#include "names/dnscache.h"
#include "support/FakeResolver.h"

namespace {

TEST(dnscache, ResolvesOnceAndRemembersTheName) {
    FakeResolver resolver;
    resolver.AddName("192.0.2.7", "ntp.example");
    dnscache cache;
    EXPECT_TRUE(cache.m_Entries.empty());

    EXPECT_EQ(cache.Lookup("192.0.2.7"), "ntp.example");
    EXPECT_EQ(cache.Lookup("192.0.2.7"), "ntp.example");
    EXPECT_EQ(resolver.reverseLookups, std::vector<DWORD>{Address("192.0.2.7")});
}

TEST(dnscache, RemembersAFailureAsTheDottedText) {
    FakeResolver resolver;
    dnscache cache;
    EXPECT_EQ(cache.Lookup("0.0.0.0"), "0.0.0.0");
    resolver.AddName("0.0.0.0", "appeared.later");
    EXPECT_EQ(cache.Lookup("0.0.0.0"), "0.0.0.0");
    EXPECT_EQ(resolver.reverseLookups.size(), 1U);
}

TEST(dnscache, HoldsOneEntryPerAddressInFirstLookupOrder) {
    FakeResolver resolver;
    resolver.AddName("10.0.0.2", "two");
    dnscache cache;
    for (const char* address : {"10.0.0.3", "10.0.0.2", "10.0.0.3", "10.0.0.1", "10.0.0.2", "10.0.0.1"})
        cache.Lookup(address);

    ASSERT_EQ(cache.m_Entries.size(), 3U);
    EXPECT_EQ(cache.m_Entries[0].m_dwAddress, Address("10.0.0.3"));
    EXPECT_EQ(cache.m_Entries[0].m_strHostName, "10.0.0.3");
    EXPECT_EQ(cache.m_Entries[1].m_dwAddress, Address("10.0.0.2"));
    EXPECT_EQ(cache.m_Entries[1].m_strHostName, "two");
    EXPECT_EQ(cache.m_Entries[2].m_dwAddress, Address("10.0.0.1"));
    EXPECT_EQ(resolver.reverseLookups.size(), 3U);
}

}  // namespace
