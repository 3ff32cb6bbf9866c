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
class ReportQueue {
public:
    /// Room for `capacity` events, rounded up to a power of two.
    explicit ReportQueue(std::size_t capacity);

    /// Events the producer can add now.
    std::size_t Room() const;
    /// Adds `event`; false when the ring is full. Producer only.
    bool TryPush(const EngineEvent& event);
    /// Tells the consumer that events were added. Producer only. The first wake-up after a
    /// quiet spell is given at once; later ones at most one per kWakeGap (the producer gives
    /// them with WakeIfDue), or at once when half the ring is used, so at a high rate one
    /// wake-up of the consumer carries many events instead of one each.
    void Wake();
    /// `timeoutMs` (-1: none) shortened so the producer is back in time for a wake-up it
    /// still owes. Producer only.
    int WaitLimit(int timeoutMs) const;
    /// Gives the wake-up still owed once its gap is over. Producer only.
    void WakeIfDue();
    /// From any thread: wakes the consumer now.
    void WakeNow() { m_wake.Signal(); }
    static constexpr std::chrono::milliseconds kWakeGap{2};

    /// Takes the oldest event; false when there is none. Consumer only.
    bool TryPop(EngineEvent& event);
    /// Readable after Wake(), until Drained().
    int WakeFd() const { return m_wake.Fd(); }
    void Drained() { m_wake.Drain(); }

private:
    std::vector<EngineEvent> m_slots;
    std::size_t m_mask;
    /// Counters of events added and taken; only their owner writes each.
    alignas(64) std::atomic<std::size_t> m_pushed{0};
    alignas(64) std::atomic<std::size_t> m_popped{0};
    ::WakeFd m_wake;
    /// The producer's own: when it last woke the consumer and whether it owes a wake-up.
    std::chrono::steady_clock::time_point m_lastWake{};
    bool m_owed = false;
};
