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
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> passed{0};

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

TEST(ResolverPool, RefusesJobsBeyondItsBoundAndRunsTheRest) {
    auto gate = std::make_shared<Gate>();
    ResolverPool pool(2, 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(pool.TryRun([gate] { gate->Pass(); })) << i;
    EXPECT_FALSE(pool.TryRun([gate] { gate->Pass(); })) << "five wait or run already";
    gate->Open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gate->passed < 5 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(gate->passed, 5);
    EXPECT_TRUE(pool.TryRun([] {})) << "room again once they are done";
}

TEST(ResolverPool, DestructionDoesNotWaitForAJobThatHangs) {
    auto gate = std::make_shared<Gate>();
    const auto start = std::chrono::steady_clock::now();
    {
        ResolverPool pool(1, 4);
        ASSERT_TRUE(pool.TryRun([gate] { gate->Pass(); }));
        ASSERT_TRUE(pool.TryRun([gate] { gate->Pass(); }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    gate->Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(gate->passed, 1) << "the job that had not started was dropped";
}

}  // namespace
