// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResolver.h"

#include <arpa/inet.h>

// Answers name lookups from in-memory tables guarded by one mutex. A lookup passes through Enter,
// which counts the caller in, may block it while its direction is silent, and hands back the held
// lock; the lookup then reads its table, counts itself out and notifies. One condition variable
// serves the end of a silence, departing lookups and released holds, so each waiter rechecks its
// own condition.
DWORD Address(const char* dotted) {
    in_addr in{};
    inet_pton(AF_INET, dotted, &in);
    return in.s_addr;
}

NetAddress Net(const std::string& text) {
    NetAddress address;
    NetAddress::Parse(text, address);
    return address;
}

FakeResolver::FakeResolver() = default;

// Both silent flags are cleared first, since a blocked lookup would otherwise keep m_inside above
// 0 and this wait would not end.
FakeResolver::~FakeResolver() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_silentForward = m_silentReverse = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_inside == 0 && m_held == 0; });
}

std::shared_ptr<void> FakeResolver::Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_held;
    // A shared_ptr made from null with a deleter still runs that deleter when its last copy goes,
    // so all copies together count as one hold.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        std::lock_guard<std::mutex> released(m_mutex);
        --m_held;
        m_changed.notify_all();
    });
}

bool FakeResolver::HostName(std::string& name) {
    if (hostNameFails) return false;
    name = hostName;
    return true;
}

// The returned lock is still held, and the caller must lower m_inside before letting it go. Both
// callbacks run under that lock, so one that calls a locking method such as AddName would
// deadlock.
std::unique_lock<std::mutex> FakeResolver::Enter(bool reverse) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_inside;
    if (onAsk) onAsk();
    m_changed.wait(lock, [this, reverse] { return !(reverse ? m_silentReverse : m_silentForward); });
    if (onLookup) onLookup();
    return lock;
}

bool FakeResolver::HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) {
    std::unique_lock<std::mutex> lock = Enter(false);
    // Counted after Enter, so a lookup still waiting out a silence is not in the total yet.
    ++m_forwardLookups;
    addresses.clear();
    const auto found = m_addresses.find(name);
    if (found != m_addresses.end())
        for (const NetAddress& address : found->second)
            if (family == AF_UNSPEC || address.Family() == family) addresses.push_back(address);
    --m_inside;
    m_changed.notify_all();
    return !addresses.empty();
}

bool FakeResolver::HostByAddr(const NetAddress& address, std::string& name) {
    std::unique_lock<std::mutex> lock = Enter(true);
    m_reverseLookups.push_back(address.Text());
    const auto found = m_names.find(address.Text());
    // On a miss `name` keeps what the caller had in it.
    if (found != m_names.end()) name = found->second;
    --m_inside;
    m_changed.notify_all();
    return found != m_names.end();
}

void FakeResolver::AddName(const std::string& address, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keyed by the text of the parsed address, the same form HostByAddr searches with. A second
    // name for an address replaces the first.
    m_names[Net(address).Text()] = name;
}

void FakeResolver::AddAddress(const std::string& name, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addresses[name].push_back(Net(address));
}

void FakeResolver::SetSilent(bool silent, Lookups which) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lookups::All passes both tests; Forward or Reverse leaves the other direction's flag as it
    // was.
    if (which != Lookups::Reverse) m_silentForward = silent;
    if (which != Lookups::Forward) m_silentReverse = silent;
    m_changed.notify_all();
}

std::vector<std::string> FakeResolver::ReverseLookups() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reverseLookups;
}

int FakeResolver::ForwardLookups() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_forwardLookups;
}
