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
