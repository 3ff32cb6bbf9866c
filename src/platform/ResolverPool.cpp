// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResolverPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Runs queued jobs on detached worker threads, with one lane for each Share and one mutex over all
// the state. TryRun queues a job and starts or wakes a worker; Work takes lanes in turn, runs the
// job without the lock and looks again. Workers hold the shared state and their current lane by
// shared_ptr, so a job can finish after its share or the pool is gone.
struct ResolverPool::Lane {
    std::deque<std::function<void()>> queue;
    std::size_t running = 0;  ///< jobs inside their call
    std::size_t maxRunning;
    std::size_t maxJobs;

    bool Runnable() const { return !queue.empty() && running < maxRunning; }
};

struct ResolverPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Lane>> lanes;
    std::size_t nextLane = 0;  ///< where the next worker starts looking, so lanes take turns
    std::size_t maxThreads = 0;
    std::size_t threads = 0;  ///< started and not yet ended
    std::size_t idle = 0;     ///< of those, waiting for a job
    bool stopping = false;

    /// The lane whose turn it is among those with a job that may start; none when no job may.
    std::shared_ptr<Lane> NextLane() {
        for (std::size_t step = 0; step < lanes.size(); ++step) {
            // nextLane may equal the lane count or, after a removal, exceed it; the remainder
            // wraps it. With no lanes the loop does not run, so nothing divides by zero.
            const std::size_t index = (nextLane + step) % lanes.size();
            if (!lanes[index]->Runnable()) continue;
            nextLane = index + 1;
            return lanes[index];
        }
        return nullptr;
    }
    /// Jobs that could start now, were there threads for them.
    std::size_t Startable() const {
        // A lane with 5 queued, 2 running and a limit of 3 adds 1; the inner minimum keeps the
        // subtraction from wrapping.
        std::size_t startable = 0;
        for (const auto& lane : lanes)
            startable += std::min(lane->queue.size(), lane->maxRunning - std::min(lane->running, lane->maxRunning));
        return startable;
    }
};

namespace {

void Work(const std::shared_ptr<ResolverPool::Shared>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        std::shared_ptr<ResolverPool::Lane> lane;
        ++shared->idle;
        // The condition is tested before sleeping, so a job queued before this worker got here is
        // not missed. Testing it also uses up the lane's turn.
        shared->wake.wait(lock, [&] { return shared->stopping || (lane = shared->NextLane()) != nullptr; });
        --shared->idle;
        if (shared->stopping) break;
        std::function<void()> job = std::move(lane->queue.front());
        lane->queue.pop_front();
        // Counted before unlocking, so other workers keep to the lane's limit.
        ++lane->running;
        lock.unlock();
        job();
        // Destroys what the job captured while unlocked; a destructor that used a Share would
        // otherwise block on this mutex.
        job = nullptr;
        lock.lock();
        --lane->running;
    }
    --shared->threads;
}

}  // namespace

ResolverPool::ResolverPool(std::size_t threads) : m_shared(std::make_shared<Shared>()) {
    m_shared->maxThreads = threads;
}

ResolverPool::~ResolverPool() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Nothing is joined: waiting workers wake and end, and busy ones see the flag after their job.
    m_shared->stopping = true;
    for (const auto& lane : m_shared->lanes) lane->queue.clear();
    m_shared->lanes.clear();
    m_shared->wake.notify_all();
}

ResolverPool::Share::Share(ResolverPool& pool, std::size_t threads, std::size_t maxJobs)
    : m_shared(pool.m_shared), m_lane(std::make_shared<Lane>()) {
    // A limit of 0 would leave queued jobs waiting forever.
    m_lane->maxRunning = std::max<std::size_t>(threads, 1);
    m_lane->maxJobs = maxJobs;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!m_shared->stopping) m_shared->lanes.push_back(m_lane);
}

ResolverPool::Share::~Share() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Jobs not yet started are dropped without being run.
    m_lane->queue.clear();
    auto& lanes = m_shared->lanes;
    lanes.erase(std::remove(lanes.begin(), lanes.end(), m_lane), lanes.end());
}

bool ResolverPool::Share::TryRun(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Waiting and running jobs count together: with maxJobs 4, 1 running and 3 queued refuse the
    // next.
    if (m_shared->stopping || m_lane->queue.size() + m_lane->running >= m_lane->maxJobs) return false;
    m_lane->queue.push_back(std::move(job));
    // A lane at its limit needs no wake-up; the worker that finishes one of its jobs looks for
    // work again before it sleeps.
    if (!m_lane->Runnable()) return true;
    // Idle workers are used first: 1 idle for 2 startable jobs adds a thread, 2 idle do not.
    if (m_shared->idle < m_shared->Startable() && m_shared->threads < m_shared->maxThreads) {
        ++m_shared->threads;
        std::thread(Work, m_shared).detach();
    }
    if (m_shared->idle > 0) m_shared->wake.notify_one();
    return true;
}
