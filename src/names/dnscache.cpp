// SPDX-License-Identifier: GPL-3.0-or-later
#include "dnscache.h"

#include <algorithm>
#include <utility>


dnscache::dnscache(Resolver& resolver, ResolverPool& pool, std::size_t capacity, std::chrono::milliseconds wait)
    : m_resolver(resolver),
      m_capacity(capacity == 0 ? 1 : capacity),
      m_wait(wait),
      m_arrivals(std::make_shared<WorkerResults<Arrival>>()),
      m_share(pool) {}

dnscache::~dnscache() = default;

void dnscache::Prefetch(const NetAddress& address) {
    TakeArrivals();
    if (m_index.count(address) != 0 || m_pending.count(address) != 0) return;
    Resolver* resolver = &m_resolver;
    // The job holds the arrivals, not the cache, so it may outlive the cache; and a hold
    // on the resolver, which it calls.
    auto job = [resolver, hold = m_resolver.Hold(), arrivals = m_arrivals, address] {
        std::string name;
        if (!resolver->HostByAddr(address, name)) name.clear();
        arrivals->Put(Arrival{address, std::move(name)});
    };
    // With its share of the workers full the address is simply tried again when it is
    // next named.
    if (m_share.TryRun(std::move(job))) m_pending.emplace(address, Clock::now() + m_wait);
}

std::string dnscache::Lookup(std::string address) {
    NetAddress key;
    if (!NetAddress::Parse(address, key)) return address;
    return Known(key, Clock::time_point::max()) ? Use(key) : address;
}

bool dnscache::Known(const NetAddress& key, Clock::time_point until) {
    Prefetch(key);
    if (m_index.count(key) != 0) return true;
    const auto pending = m_pending.find(key);
    if (pending == m_pending.end()) return false;
    const Clock::time_point waitUntil = std::min(pending->second, until);
    return Clock::now() < waitUntil && WaitFor(key, waitUntil);
}

std::string dnscache::LookupAddress(const NetAddress& key, Clock::time_point until) {
    // Most lookups are of names the cache has: found with one search.
    TakeArrivals();
    const auto known = m_index.find(key);
    if (known != m_index.end()) return UseEntry(known->second);
    return Known(key, until) ? Use(key) : key.Text();
}

std::string dnscache::Use(const NetAddress& key) { return UseEntry(m_index.at(key)); }

std::string dnscache::UseEntry(std::list<CDNSStruct>::iterator entry) {
    m_Entries.splice(m_Entries.begin(), m_Entries, entry);
    return entry->m_strHostName;
}

void dnscache::TakeArrivals() {
    if (m_arrivals->Waiting()) TakeIn(m_arrivals->Take());
}

void dnscache::TakeIn(std::vector<Arrival> arrivals) {
    for (Arrival& arrival : arrivals) {
        m_pending.erase(arrival.address);
        // A failed lookup is remembered like a found one, as the address's text.
        Remember(arrival.address, arrival.name.empty() ? arrival.address.Text() : std::move(arrival.name));
    }
}

void dnscache::Remember(const NetAddress& address, std::string name) {
    if (m_index.count(address) != 0) return;
    if (m_Entries.size() >= m_capacity) {
        m_index.erase(m_Entries.back().m_address);
        m_Entries.pop_back();
    }
    m_Entries.push_front(CDNSStruct{std::move(name), address});
    m_index.emplace(address, m_Entries.begin());
}

bool dnscache::WaitFor(const NetAddress& address, Clock::time_point until) {
    for (;;) {
        TakeIn(m_arrivals->WaitAndTake(until));
        if (m_index.count(address) != 0) return true;
        if (Clock::now() >= until) return false;
    }
}
