// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Calls back on the event loop's thread when a descriptor becomes readable.

#include <functional>
#include <memory>

class QSocketNotifier;

/// Watches `fd` for reading on the thread that runs the event loop and calls `onReadable`
/// there each time it is readable (level-triggered: until it is read empty).
class FdNotifier {
public:
    FdNotifier(int fd, std::function<void()> onReadable);
    ~FdNotifier();
    FdNotifier(const FdNotifier&) = delete;
    FdNotifier& operator=(const FdNotifier&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
