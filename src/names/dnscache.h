// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Reverse lookups of IPv4 addresses, resolved on worker threads and remembered.

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Resolver.h"
#include "platform/ResolverPool.h"
#include "platform/NetAddress.h"
#include "platform/WorkerResults.h"

/// The longest a caller waits for a name the cache does not know yet. A name that comes
/// later is used from the next lookup of that address on.
constexpr int kNameWaitMs = 20;
/// Addresses the cache remembers; beyond that the least recently used one is forgotten.
constexpr std::size_t kNameCacheCapacity = 4096;

/// One cache entry: an address and the name found for it (or the address's text).
struct CDNSStruct {
    std::string m_strHostName;
    NetAddress m_address;  ///< the key; its port is not looked at
};

/// Names addresses through the resolver and remembers every answer, found or not. The
/// resolver runs on worker threads: a lookup waits for a new address's name at most
/// kNameWaitMs after that address was first asked for, and no later than its caller
/// allows, and answers its dotted text when the name is not there by then. At most `capacity` addresses are kept, the least recently
/// used one leaving first; a forgotten address is resolved again when it returns.
class dnscache {
public:
    using Clock = std::chrono::steady_clock;

    /// Resolves through `resolver` on a share of `pool` of its own.
    dnscache(Resolver& resolver, ResolverPool& pool, std::size_t capacity = kNameCacheCapacity,
             std::chrono::milliseconds wait = std::chrono::milliseconds(kNameWaitMs));
    virtual ~dnscache();
    dnscache(const dnscache&) = delete;
    dnscache& operator=(const dnscache&) = delete;

    /// Starts resolving `address` unless its name is known or on its way, so that lookups
    /// of several addresses wait for them together.
    void Prefetch(const NetAddress& address);

    /// The host name of `address` (its text), or `address` itself when it has none, when
    /// its name has not come within the wait, or when it is no address.
    std::string Lookup(std::string address);
    /// The same for an address, waiting for a name on its way until `until` at most; its
    /// text is made once, not at every lookup.
    std::string LookupAddress(const NetAddress& address, Clock::time_point until);

    /// The entries, most recently used first.
    const std::list<CDNSStruct>& Entries() const { return m_Entries; }

private:
    /// A name that came from a worker; empty when the resolver found none.
    struct Arrival {
        NetAddress address;
        std::string name;
    };

    /// Whether `key`'s name (or its failure) is in the cache, after waiting for it as long
    /// as its lookup allows and `until` at most.
    bool Known(const NetAddress& key, Clock::time_point until);
    /// The name of a known `key`, which becomes the most recently used entry.
    std::string Use(const NetAddress& key);
    std::string UseEntry(std::list<CDNSStruct>::iterator entry);
    /// Takes in every name that has come from the workers.
    void TakeArrivals();
    /// Remembers `arrivals` and ends their lookups.
    void TakeIn(std::vector<Arrival> arrivals);
    /// Adds a name as the most recently used entry, forgetting the oldest when full.
    void Remember(const NetAddress& address, std::string name);
    /// Waits until `address`'s name came or `until` passed; true when it came.
    bool WaitFor(const NetAddress& address, Clock::time_point until);

    Resolver& m_resolver;
    std::size_t m_capacity;
    Clock::duration m_wait;
    std::list<CDNSStruct> m_Entries;
    template <typename Value>
    using ByHost = std::unordered_map<NetAddress, Value, NetAddressHostHash, NetAddressSameHost>;
    ByHost<std::list<CDNSStruct>::iterator> m_index;
    /// Addresses being resolved, each with the time after which nobody waits for it: the
    /// wait after it was first asked for.
    ByHost<Clock::time_point> m_pending;
    std::shared_ptr<WorkerResults<Arrival>> m_arrivals;
    ResolverPool::Share m_share;
};
