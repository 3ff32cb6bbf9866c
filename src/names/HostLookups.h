// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Forward lookups of host names on worker threads, collected on the caller's thread.

#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Resolver.h"
#include "platform/ResolverPool.h"
#include "platform/NetAddress.h"
#include "platform/WorkerResults.h"

/// Runs forward lookups (a name to its addresses) on workers. The owner learns
/// that some have finished when WakeFd() becomes readable, and takes them with Collect();
/// or it waits for one with Wait(). One lookup runs per name at a time, on `share` of the
/// resolver's pool, which other lookups of the same user may take too.
class HostLookups {
public:
    struct Result {
        std::string name;
        bool found = false;
        std::vector<NetAddress> addresses;  ///< in the resolver's order, when found
    };

    HostLookups(Resolver& resolver, ResolverPool::Share& share);
    ~HostLookups();
    HostLookups(const HostLookups&) = delete;
    HostLookups& operator=(const HostLookups&) = delete;

    /// Starts looking up the addresses of `family` (AF_UNSPEC: both) of `name`, unless
    /// that is under way. False when its share of the workers is full.
    bool Start(const std::string& name, int family = AF_UNSPEC);
    /// Whether a lookup of `name` has been started and not collected.
    bool IsRunning(const std::string& name) const { return m_running.count(name) != 0; }
    /// The lookups finished since the last call, in the order they finished.
    std::vector<Result> Collect();
    /// Waits until some lookup finished or `until` passed; the finished ones, maybe none.
    std::vector<Result> Wait(std::chrono::steady_clock::time_point until);
    /// Readable while finished lookups wait to be collected.
    int WakeFd() const;

private:
    /// `results` no longer running.
    std::vector<Result> Finish(std::vector<Result> results);

    Resolver& m_resolver;
    std::unordered_set<std::string> m_running;
    std::shared_ptr<WorkerResults<Result>> m_finished;
    ResolverPool::Share& m_share;
};
