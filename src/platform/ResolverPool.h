// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A few worker threads for calls into the resolver, which may take seconds or never return.

#include <cstddef>
#include <functional>
#include <memory>

/// Runs jobs on worker threads of its own, so the caller never waits on the resolver
/// longer than it chooses. At most `maxJobs` jobs wait or run at once; beyond that a job
/// is refused, so a flood of new names cannot queue without bound. Threads start as jobs
/// come, up to `threads`. They are not joined: a thread stuck in a silent resolver must
/// not hold up the program's exit. On destruction jobs not yet started are dropped and
/// the threads end once their current job returns.
class ResolverPool {
public:
    explicit ResolverPool(std::size_t threads = 4, std::size_t maxJobs = 64);
    ~ResolverPool();
    ResolverPool(const ResolverPool&) = delete;
    ResolverPool& operator=(const ResolverPool&) = delete;

    /// Queues `job`; false, and `job` is dropped unrun, when `maxJobs` are queued or running.
    bool TryRun(std::function<void()> job);

    /// State the worker threads share with the pool; outlives it while they run.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::size_t m_maxThreads;
    std::size_t m_maxJobs;
};
