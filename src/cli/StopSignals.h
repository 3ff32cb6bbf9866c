// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// SIGINT and SIGTERM as events on the Qt event loop.

#include <signal.h>

#include <functional>
#include <memory>

class QSocketNotifier;

/// While it lives, SIGINT (Ctrl+C) and SIGTERM no longer end the process: the handler only
/// writes a byte into a pipe, and `onStop` runs on the event loop when the byte arrives.
/// One object at a time; the previous handlers come back when it goes.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void()> m_onStop;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};
