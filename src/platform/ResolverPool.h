// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A few worker threads for calls into the resolver, which may take seconds or never return.

#include <cstddef>
#include <functional>
#include <memory>

/// Jobs a user of the pool may have running at once.
constexpr std::size_t kResolverShareThreads = 4;
/// The program's users of the pool: the report's names, the own address, NTS and the run.
/// The pool has a thread for every job they may all run at once, so the jobs of users
/// stuck in a silent resolver never keep another user's waiting for a thread.
constexpr std::size_t kResolverShares = 4;
/// Jobs a user may have waiting or running; beyond that its jobs are refused.
constexpr std::size_t kResolverShareJobs = 64;

/// Runs the jobs of its users (shares) on worker threads of its own, so no caller waits
/// on the resolver longer than it chooses. One pool serves every user of the program's
/// resolver; each user has a share of it with bounds of its own, and the workers take the
/// shares' waiting jobs in turn, so that no user, however many jobs it brings (reverse
/// lookups of a stranger's many addresses, a run of many names), can keep another's
/// waiting. Threads start as jobs come, up to `threads`. They are not joined: a thread stuck
/// in a silent resolver must not hold up the program's exit. On destruction jobs not yet
/// started are dropped and the threads end once their current job returns.
class ResolverPool {
public:
    explicit ResolverPool(std::size_t threads = kResolverShares * kResolverShareThreads);
    ~ResolverPool();
    ResolverPool(const ResolverPool&) = delete;
    ResolverPool& operator=(const ResolverPool&) = delete;

    /// State the worker threads and the shares hold; outlives the pool while they run.
    struct Shared;
    /// The jobs of one share, waiting or running.
    struct Lane;

    /// One user's part of the pool: at most `threads` of its jobs run at once and at most
    /// `maxJobs` wait or run. Its jobs not yet started are dropped when it goes.
    class Share {
    public:
        explicit Share(ResolverPool& pool, std::size_t threads = kResolverShareThreads,
                       std::size_t maxJobs = kResolverShareJobs);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        /// Queues `job`; false, and `job` is dropped unrun, when `maxJobs` of this share
        /// are queued or running, or the pool is gone.
        bool TryRun(std::function<void()> job);

    private:
        std::shared_ptr<Shared> m_shared;
        std::shared_ptr<Lane> m_lane;
    };

private:
    std::shared_ptr<Shared> m_shared;
};
