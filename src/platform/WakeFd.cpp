// SPDX-License-Identifier: GPL-3.0-or-later
#include "WakeFd.h"

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

WakeFd::WakeFd() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeFd::~WakeFd() {
    if (m_fd >= 0) close(m_fd);
}

void WakeFd::Signal() {
    const std::uint64_t one = 1;
    // Only fails when the counter is full, and then the descriptor is readable anyway.
    if (write(m_fd, &one, sizeof one) < 0) return;
}

void WakeFd::Drain() {
    std::uint64_t count = 0;
    if (read(m_fd, &count, sizeof count) < 0) return;
}

DeadlineFd::DeadlineFd() : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

DeadlineFd::~DeadlineFd() {
    if (m_fd >= 0) close(m_fd);
}

void DeadlineFd::Set(std::chrono::steady_clock::time_point when) {
    using namespace std::chrono;
    // steady_clock is CLOCK_MONOTONIC; a time already passed still fires, one nanosecond on.
    const auto since = std::max(when.time_since_epoch(), steady_clock::now().time_since_epoch() + nanoseconds(1));
    const auto ns = duration_cast<nanoseconds>(since).count();
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void DeadlineFd::Cancel() {
    const itimerspec off{};
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &off, nullptr);
    std::uint64_t expirations = 0;
    if (read(m_fd, &expirations, sizeof expirations) < 0) return;
}
