// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Results that worker threads hand back to the thread that owns them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/WakeFd.h"

/// Put from any thread, taken on the owner's. The owner either waits for the first
/// result with a deadline or watches WakeFd(), which is readable while results wait.
/// Jobs hold it by shared pointer, so it outlives an owner that stopped waiting.
template <typename T>
class WorkerResults {
public:
    void Put(T result) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(std::move(result));
        m_waiting.store(true, std::memory_order_release);
        m_wake.Signal();
        m_came.notify_all();
    }

    /// Every result put so far, in the order put.
    std::vector<T> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return TakeLocked();
    }

    /// Waits until some result is there or `until` has passed, then takes them all.
    std::vector<T> WaitAndTake(std::chrono::steady_clock::time_point until) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_came.wait_until(lock, until, [this] { return !m_results.empty(); });
        return TakeLocked();
    }

    /// Whether results may wait, without taking the lock: an owner that asks before each
    /// lookup pays for the lock only when a worker has put something. A result put while
    /// this is asked may be seen only by the next question.
    bool Waiting() const { return m_waiting.load(std::memory_order_acquire); }

    int WakeFd() const { return m_wake.Fd(); }

private:
    std::vector<T> TakeLocked() {
        std::vector<T> results;
        results.swap(m_results);
        m_waiting.store(false, std::memory_order_relaxed);
        // The descriptor is readable exactly while results wait; reading it when none did
        // would be a system call for nothing, twice for every name the report asks for.
        if (!results.empty()) m_wake.Drain();
        return results;
    }

    std::mutex m_mutex;
    std::condition_variable m_came;
    std::vector<T> m_results;
    std::atomic<bool> m_waiting{false};  ///< m_results holds something; written under m_mutex
    ::WakeFd m_wake;
};
