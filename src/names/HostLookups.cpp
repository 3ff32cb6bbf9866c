// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostLookups.h"

HostLookups::HostLookups(Resolver& resolver, ResolverPool::Share& share)
    : m_resolver(resolver), m_finished(std::make_shared<WorkerResults<Result>>()), m_share(share) {}

HostLookups::~HostLookups() = default;

bool HostLookups::Start(const std::string& name, int family) {
    if (IsRunning(name)) return true;
    Resolver* resolver = &m_resolver;
    // The job holds the results' box, not this object, so it may outlive it; and a hold on
    // the resolver, which it calls.
    auto job = [resolver, hold = m_resolver.Hold(), finished = m_finished, name, family] {
        Result result;
        result.name = name;
        result.found = resolver->HostByName(name, family, result.addresses) && !result.addresses.empty();
        finished->Put(std::move(result));
    };
    if (!m_share.TryRun(std::move(job))) return false;
    m_running.insert(name);
    return true;
}

std::vector<HostLookups::Result> HostLookups::Collect() { return Finish(m_finished->Take()); }

std::vector<HostLookups::Result> HostLookups::Wait(std::chrono::steady_clock::time_point until) {
    return Finish(m_finished->WaitAndTake(until));
}

std::vector<HostLookups::Result> HostLookups::Finish(std::vector<Result> results) {
    for (const Result& result : results) m_running.erase(result.name);
    return results;
}

int HostLookups::WakeFd() const { return m_finished->WakeFd(); }
