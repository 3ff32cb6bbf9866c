// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResolverPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct ResolverPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::size_t threads = 0;  ///< started and not yet ended
    std::size_t idle = 0;     ///< of those, waiting for a job
    std::size_t running = 0;  ///< jobs inside their call
    bool stopping = false;
};

namespace {

void Work(const std::shared_ptr<ResolverPool::Shared>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        ++shared->idle;
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
        --shared->idle;
        if (shared->stopping) break;
        std::function<void()> job = std::move(shared->queue.front());
        shared->queue.pop_front();
        ++shared->running;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        --shared->running;
    }
    --shared->threads;
}

}  // namespace

ResolverPool::ResolverPool(std::size_t threads, std::size_t maxJobs)
    : m_shared(std::make_shared<Shared>()), m_maxThreads(threads), m_maxJobs(maxJobs) {}

ResolverPool::~ResolverPool() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->queue.clear();
    m_shared->wake.notify_all();
}

bool ResolverPool::TryRun(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->queue.size() + m_shared->running >= m_maxJobs) return false;
    m_shared->queue.push_back(std::move(job));
    if (m_shared->idle < m_shared->queue.size() && m_shared->threads < m_maxThreads) {
        ++m_shared->threads;
        std::thread(Work, m_shared).detach();
    }
    if (m_shared->idle > 0) m_shared->wake.notify_one();
    return true;
}
