// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The bounded queue between the engine and the report stage.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

#include "endpoint/EngineEvent.h"
#include "platform/WakeFd.h"

/// A ring of events for one producer thread (the engine) and one consumer thread (the
/// report stage). Neither ever waits for the other: a full ring refuses the event.
///
/// The consumer sets the pace of its own wake-ups. After a quiet spell it sleeps until the
/// producer wakes it, which the producer does at once for the first event. While events
/// keep coming it takes them at most once every kWakeGap, sleeping out the rest of the gap
/// on a timer of its own, so the producer neither wakes it nor keeps time for it; only
/// when half the ring is used does the producer wake it early.
class ReportQueue {
public:
    /// Room for `capacity` events, rounded up to a power of two.
    explicit ReportQueue(std::size_t capacity);

    /// Events the producer can add now.
    std::size_t Room() const;
    /// Adds `event`; false when the ring is full. Producer only.
    bool TryPush(const EngineEvent& event);
    /// Tells the consumer that events were added, when it sleeps until told or when half
    /// the ring is used. Producer only.
    void Wake();
    /// From any thread: wakes the consumer now.
    void WakeNow() { m_wake.Signal(); }
    static constexpr std::chrono::milliseconds kWakeGap{2};

    /// Takes the oldest event; false when there is none. Consumer only.
    bool TryPop(EngineEvent& event);
    /// Readable after a wake-up, until Drained().
    int WakeFd() const { return m_wake.Fd(); }
    void Drained() { m_wake.Drain(); }
    /// Sleeps until there may be more to take: once the gap since the last wake-up is over
    /// when events keep coming (the last take, `taken` events, is part of a stream),
    /// otherwise until the producer or WakeNow() wakes it. Consumer only.
    void Wait(std::size_t taken);

private:
    bool Empty() const;

    std::vector<EngineEvent> m_slots;
    std::size_t m_mask;
    /// Counters of events added and taken; only their owner writes each.
    alignas(64) std::atomic<std::size_t> m_pushed{0};
    alignas(64) std::atomic<std::size_t> m_popped{0};
    /// Set by the consumer before it sleeps until told; the producer that clears it tells it.
    alignas(64) std::atomic<bool> m_idle{true};
    ::WakeFd m_wake;
    /// The producer's own: it woke the consumer early for a ring half used.
    bool m_hurried = false;
    /// The consumer's own: when it last woke up (at first, when the queue was made), and
    /// when it last woke up to find events (at first, long before).
    std::chrono::steady_clock::time_point m_woken;
    std::chrono::steady_clock::time_point m_lastTook{};
    bool m_timed = false;  ///< its last sleep ended by its own timer
};
