// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Descriptors that become readable when another thread says so, or when a time has come,
/// so both can be waited for on the event loop like a socket.

#include <chrono>

/// An eventfd: Signal() from any thread makes it readable until Drain() on the owner's.
class WakeFd {
public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    int Fd() const { return m_fd; }
    void Signal();
    void Drain();

private:
    int m_fd;
};

/// A one-shot timerfd on the monotonic clock: readable once the time set has come.
class DeadlineFd {
public:
    DeadlineFd();
    ~DeadlineFd();
    DeadlineFd(const DeadlineFd&) = delete;
    DeadlineFd& operator=(const DeadlineFd&) = delete;

    int Fd() const { return m_fd; }
    /// Fires at `when`, at once if that has passed; replaces any earlier setting.
    void Set(std::chrono::steady_clock::time_point when);
    /// Disarms it and takes back an expiry not yet read.
    void Cancel();

private:
    int m_fd;
};
