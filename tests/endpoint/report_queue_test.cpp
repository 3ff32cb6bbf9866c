// SPDX-License-Identifier: GPL-3.0-or-later
// The wake-ups between the engine and the report: fewer than one per event at a high rate,
// and never one lost.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>

#include "endpoint/ReportQueue.h"

namespace {

const EngineEvent kEvent;

bool Woken(const ReportQueue& queue, int timeoutMs = 0) {
    pollfd wake{queue.WakeFd(), POLLIN, 0};
    return poll(&wake, 1, timeoutMs) == 1;
}

TEST(ReportQueue, AWakeUpHeldBackIsGivenOnceItsGapIsOver) {
    ReportQueue queue(64);
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_TRUE(Woken(queue)) << "the first wake-up after a quiet spell is at once";
    queue.Drained();
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    // The producer's loop: it waits no longer than the queue allows, then gives what is due.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!Woken(queue) && std::chrono::steady_clock::now() < deadline) {
        const int limit = queue.WaitLimit(-1);
        ASSERT_GE(limit, 0) << "a wake-up is owed, so the wait is bounded";
        ASSERT_LE(limit, ReportQueue::kWakeGap.count());
        poll(nullptr, 0, limit);
        queue.WakeIfDue();
    }
    EXPECT_TRUE(Woken(queue));
    queue.Drained();
    EXPECT_EQ(queue.WaitLimit(-1), -1) << "nothing owed";
    EXPECT_EQ(queue.WaitLimit(7), 7);
}

TEST(ReportQueue, HalfARingUsedWakesAtOnce) {
    ReportQueue queue(8);
    queue.Wake();
    ASSERT_TRUE(Woken(queue));
    queue.Drained();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_TRUE(Woken(queue)) << "the consumer is woken before the ring can fill";
}

}  // namespace
