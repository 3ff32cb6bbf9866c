// SPDX-License-Identifier: GPL-3.0-or-later
#include "FdNotifier.h"

#include <QSocketNotifier>

// Ties the notifier's activation to the stored callback; the connection belongs to the notifier,
// so destroying it ends the calls.
FdNotifier::FdNotifier(int fd, std::function<void()> onReadable)
    : m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [callback = std::move(onReadable)] { callback(); });
}

FdNotifier::~FdNotifier() = default;
