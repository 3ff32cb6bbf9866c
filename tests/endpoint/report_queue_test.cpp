// SPDX-License-Identifier: GPL-3.0-or-later
// The wake-ups between the engine and the report: one at once after a quiet spell, the
// consumer's own while events keep coming, early when half the ring is used, and never
// one lost.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "endpoint/ReportQueue.h"

namespace {

using namespace std::chrono_literals;

const EngineEvent kEvent;

bool Woken(const ReportQueue& queue, int timeoutMs = 0) {
    pollfd wake{queue.WakeFd(), POLLIN, 0};
    return poll(&wake, 1, timeoutMs) == 1;
}

std::size_t TakeAll(ReportQueue& queue) {
    EngineEvent event;
    std::size_t taken = 0;
    while (queue.TryPop(event)) ++taken;
    return taken;
}

/// The consumer's loop of the report stage, on a thread of its own: takes until `stop`.
std::size_t Consume(ReportQueue& queue, const std::atomic<bool>& stop) {
    std::size_t taken = 0;
    for (;;) {
        queue.Drained();
        const bool stopping = stop.load();
        const std::size_t now = TakeAll(queue);
        taken += now;
        if (stopping) return taken;
        queue.Wait(now);
    }
}

TEST(ReportQueue, TheFirstEventAfterAQuietSpellWakesAtOnceAndAStreamPacesItself) {
    ReportQueue queue(64);
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    ASSERT_TRUE(Woken(queue)) << "the consumer sleeps until told, so it is told at once";
    queue.Drained();
    ASSERT_EQ(TakeAll(queue), 1u);

    // Events come while the consumer is taking a stream: the producer stays silent, and
    // the consumer wakes up by itself once the gap is over.
    ASSERT_TRUE(queue.TryPush(kEvent));
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_FALSE(Woken(queue)) << "the consumer has not gone to sleep until told";
    // Two at once: a stream. The first wait ends a gap after the queue was made, the
    // second a gap after the first ended, which is after `start`.
    const auto start = std::chrono::steady_clock::now();
    queue.Wait(2);
    queue.Wait(2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, ReportQueue::kWakeGap);
    EXPECT_EQ(TakeAll(queue), 2u);
}

TEST(ReportQueue, ALoneEventIsNoStreamAndTheNextOneWakesTheConsumer) {
    ReportQueue queue(64);
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread consumer([&] {
        queue.Wait(1);  // one event, and none before it: the consumer sleeps until told
        returned.set_value();
    });
    EXPECT_EQ(done.wait_for(10 * ReportQueue::kWakeGap), std::future_status::timeout)
        << "it does not wake by itself to look for a next event";
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready);
    consumer.join();
}

TEST(ReportQueue, HalfARingUsedWakesAConsumerThatTakesAStream) {
    ReportQueue queue(8);
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    ASSERT_TRUE(Woken(queue));
    queue.Drained();
    TakeAll(queue);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_FALSE(Woken(queue)) << "under half used";
    ASSERT_TRUE(queue.TryPush(kEvent));
    queue.Wake();
    EXPECT_TRUE(Woken(queue)) << "the consumer is woken before the ring can fill";
}

/// Events at random moments, some in bursts and some after quiet spells, from one thread
/// to the other: every event is taken, none waits for good.
TEST(ReportQueue, NoWakeUpIsLost) {
    ReportQueue queue(1024);
    std::atomic<bool> stop{false};
    std::future<std::size_t> taken = std::async(std::launch::async, [&] { return Consume(queue, stop); });
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::size_t pushed = 0;
    for (int round = 0; round < 400; ++round) {
        const int burst = static_cast<int>(random() % 5) + 1;
        for (int i = 0; i < burst; ++i)
            if (queue.TryPush(kEvent)) ++pushed;
        queue.Wake();
        const auto pause = std::chrono::microseconds(random() % 4000);
        std::this_thread::sleep_for(pause);
    }
    // Every event is taken without another wake-up from the producer.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (queue.Room() != 1024 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(queue.Room(), 1024u) << "seed " << seed;
    stop.store(true);
    queue.WakeNow();
    EXPECT_EQ(taken.get(), pushed) << "seed " << seed;
}

}  // namespace
