// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportQueue.h"

namespace {

std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n) size <<= 1;
    return size;
}

}  // namespace

ReportQueue::ReportQueue(std::size_t capacity)
    : m_slots(PowerOfTwoAtLeast(capacity == 0 ? 1 : capacity)), m_mask(m_slots.size() - 1) {}

std::size_t ReportQueue::Room() const {
    return m_slots.size() - (m_pushed.load(std::memory_order_relaxed) - m_popped.load(std::memory_order_acquire));
}

bool ReportQueue::TryPush(const EngineEvent& event) {
    const std::size_t pushed = m_pushed.load(std::memory_order_relaxed);
    if (pushed - m_popped.load(std::memory_order_acquire) == m_slots.size()) return false;
    m_slots[pushed & m_mask] = event;
    m_pushed.store(pushed + 1, std::memory_order_release);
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
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastWake < kWakeGap && Room() > m_slots.size() / 2) {
        m_owed = true;
        return;
    }
    m_owed = false;
    m_lastWake = now;
    m_wake.Signal();
}

int ReportQueue::WaitLimit(int timeoutMs) const {
    if (!m_owed) return timeoutMs;
    const auto left = m_lastWake + kWakeGap - std::chrono::steady_clock::now();
    // Rounded up, so the wait does not end just before the gap does.
    const int leftMs =
        left.count() <= 0 ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    return timeoutMs < 0 || timeoutMs > leftMs ? leftMs : timeoutMs;
}

void ReportQueue::WakeIfDue() {
    if (!m_owed || std::chrono::steady_clock::now() - m_lastWake < kWakeGap) return;
    m_owed = false;
    m_lastWake = std::chrono::steady_clock::now();
    m_wake.Signal();
}
