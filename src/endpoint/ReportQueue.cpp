// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportQueue.h"

#include <poll.h>

#include <algorithm>

namespace {

std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n) size <<= 1;
    return size;
}

/// Waits until `fd` is readable or `timeout` (none when negative) has passed; true when readable.
bool WaitReadable(int fd, std::chrono::nanoseconds timeout) {
    pollfd wake{fd, POLLIN, 0};
    if (timeout < std::chrono::nanoseconds::zero()) return ppoll(&wake, 1, nullptr, nullptr) > 0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timespec limit{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
    return ppoll(&wake, 1, &limit, nullptr) > 0;
}

}  // namespace

ReportQueue::ReportQueue(std::size_t capacity)
    : m_slots(PowerOfTwoAtLeast(capacity == 0 ? 1 : capacity)),
      m_mask(m_slots.size() - 1),
      m_woken(std::chrono::steady_clock::now()) {}

std::size_t ReportQueue::Room() const {
    return m_slots.size() - (m_pushed.load(std::memory_order_relaxed) - m_popped.load(std::memory_order_acquire));
}

bool ReportQueue::Empty() const {
    return m_popped.load(std::memory_order_relaxed) == m_pushed.load(std::memory_order_seq_cst);
}

bool ReportQueue::TryPush(const EngineEvent& event) {
    const std::size_t pushed = m_pushed.load(std::memory_order_relaxed);
    if (pushed - m_popped.load(std::memory_order_acquire) == m_slots.size()) return false;
    m_slots[pushed & m_mask] = event;
    // Sequentially consistent, as the flag's store and load in Wait and Wake are: either the
    // consumer sees this event before it sleeps or the producer sees that it sleeps.
    m_pushed.store(pushed + 1, std::memory_order_seq_cst);
    return true;
}

bool ReportQueue::TryPop(EngineEvent& event) {
    const std::size_t popped = m_popped.load(std::memory_order_relaxed);
    if (popped == m_pushed.load(std::memory_order_acquire)) return false;
    event = m_slots[popped & m_mask];
    m_popped.store(popped + 1, std::memory_order_release);
    return true;
}

void ReportQueue::Wake() {
    if (m_idle.load(std::memory_order_seq_cst) && m_idle.exchange(false)) {
        m_wake.Signal();
        return;
    }
    if (Room() > m_slots.size() / 2) {
        m_hurried = false;
    } else if (!m_hurried) {
        m_hurried = true;
        m_wake.Signal();
    }
}

void ReportQueue::Wait(std::size_t taken) {
    using std::chrono::steady_clock;
    // A stream: woken by its own timer and still finding events, or finding several at
    // once, or finding one soon after the last find. A lone event after a quiet spell is
    // no stream, so the consumer does not wake again to look for a next one.
    const bool stream = taken > 0 && (m_timed || taken > 1 || m_woken - m_lastTook < kWakeGap);
    if (taken > 0) m_lastTook = m_woken;
    if (stream) {
        const auto left = m_woken + kWakeGap - steady_clock::now();
        m_timed = !WaitReadable(m_wake.Fd(), std::max<steady_clock::duration>(left, steady_clock::duration::zero()));
    } else {
        m_idle.store(true, std::memory_order_seq_cst);
        if (Empty()) WaitReadable(m_wake.Fd(), std::chrono::nanoseconds(-1));
        m_idle.store(false, std::memory_order_relaxed);
        m_timed = false;
    }
    m_woken = steady_clock::now();
}
