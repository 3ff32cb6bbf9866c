#include "HostLookups.h"

#include <condition_variable>
#include <mutex>

struct HostLookups::Finished {
    std::mutex mutex;
    std::condition_variable came;
    std::vector<Result> results;
    ::WakeFd wake;
};

HostLookups::HostLookups(Resolver& resolver) : m_resolver(resolver), m_finished(std::make_shared<Finished>()) {}

HostLookups::~HostLookups() = default;

bool HostLookups::Start(const std::string& name) {
    if (IsRunning(name)) return true;
    Resolver* resolver = &m_resolver;
    // The job holds the results' box, not this object, so it may outlive it.
    auto job = [resolver, finished = m_finished, name] {
        Result result;
        result.name = name;
        result.found = resolver->HostByName(name, result.address);
        std::lock_guard<std::mutex> lock(finished->mutex);
        finished->results.push_back(std::move(result));
        finished->wake.Signal();
        finished->came.notify_all();
    };
    if (!m_pool.TryRun(std::move(job))) return false;
    m_running.insert(name);
    return true;
}

std::vector<HostLookups::Result> HostLookups::Collect() {
    std::vector<Result> results;
    {
        std::lock_guard<std::mutex> lock(m_finished->mutex);
        results.swap(m_finished->results);
        m_finished->wake.Drain();
    }
    for (const Result& result : results) m_running.erase(result.name);
    return results;
}

std::vector<HostLookups::Result> HostLookups::Wait(std::chrono::steady_clock::time_point until) {
    {
        std::unique_lock<std::mutex> lock(m_finished->mutex);
        m_finished->came.wait_until(lock, until, [this] { return !m_finished->results.empty(); });
    }
    return Collect();
}

int HostLookups::WakeFd() const { return m_finished->wake.Fd(); }
