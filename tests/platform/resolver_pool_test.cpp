// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ResolverPool.h"

namespace {

/// A gate the pool's jobs wait at until the test opens it.
struct Gate {
    // Guards `open`. `passed` is atomic because Passed reads it without the lock.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> passed{0};

    // Blocks until Open has been called and returns at once from then on, as nothing closes a gate
    // again. A gate opened beforehand therefore only counts the jobs that ran.
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
        ++passed;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
};

/// Waits up to five seconds for `count` jobs to have passed `gate`.
bool Passed(const Gate& gate, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gate.passed < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Read once more after the loop, so a count reached just at the deadline still holds.
    return gate.passed >= count;
}

TEST(ResolverPool, AShareRefusesJobsBeyondItsBoundAndRunsTheRest) {
    // Each job that waits keeps its own shared_ptr, so the gate lives as long as a thread may be
    // in it.
    auto gate = std::make_shared<Gate>();
    ResolverPool pool(4);
    ResolverPool::Share share(pool, 2, 5);
    ResolverPool::Share other(pool, 2, 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(share.TryRun([gate] { gate->Pass(); })) << i;
    EXPECT_FALSE(share.TryRun([gate] { gate->Pass(); })) << "five wait or run already";
    EXPECT_TRUE(other.TryRun([] {})) << "another share has room of its own";
    gate->Open();
    EXPECT_TRUE(Passed(*gate, 5));
    // Jobs count themselves just before they return. Of the five, at most four can still be
    // finishing on four threads, so at least one place is free.
    EXPECT_TRUE(share.TryRun([] {})) << "room again once they are done";
}

TEST(ResolverPool, JobsThatHangInOneShareLeaveTheOtherSharesThreads) {
    auto gate = std::make_shared<Gate>();
    auto done = std::make_shared<Gate>();
    done->Open();
    ResolverPool pool(4);
    ResolverPool::Share flood(pool, 2, 64);
    ResolverPool::Share first(pool, 2, 64);
    ResolverPool::Share second(pool, 2, 64);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(flood.TryRun([gate] { gate->Pass(); }));
    // Two threads hang in the flood's jobs; the other two serve the other shares in turn.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(first.TryRun([done] { done->Pass(); }));
        ASSERT_TRUE(second.TryRun([done] { done->Pass(); }));
    }
    EXPECT_TRUE(Passed(*done, 20));
    // Still zero after the other shares' twenty jobs, so those ran while the flood was held and
    // not after it.
    EXPECT_EQ(gate->passed, 0);
    gate->Open();
    EXPECT_TRUE(Passed(*gate, 64));
}

TEST(ResolverPool, DestructionDoesNotWaitForAJobThatHangs) {
    auto gate = std::make_shared<Gate>();
    const auto start = std::chrono::steady_clock::now();
    {
        // With one thread, the first job holds it at the closed gate and the second can only
        // queue.
        ResolverPool pool(1);
        ResolverPool::Share share(pool, 1, 4);
        ASSERT_TRUE(share.TryRun([gate] { gate->Pass(); }));
        ASSERT_TRUE(share.TryRun([gate] { gate->Pass(); }));
    }
    // Taken after the inner scope, so it includes the destructors of the share and then the pool,
    // both run with the gate shut.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    gate->Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Not exactly 1: the first job may not have started before the pool went, or may not have
    // passed yet. A count of 2 would mean the queued job ran.
    EXPECT_LE(gate->passed, 1) << "the job that had not started was dropped";
}

}  // namespace
