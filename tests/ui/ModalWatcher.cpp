// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalWatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kPollMs = 5;

}  // namespace

void PressEnter(QWidget* window) { QTest::keyClick(window, Qt::Key_Return); }

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> handle) : m_handle(std::move(handle)) {
    if (!m_handle) m_handle = PressEnter;
    QTimer::singleShot(kPollMs, this, &ModalWatcher::Poll);
}

void ModalWatcher::Poll() {
    // The next look is due before the handler runs: a handler that opens another modal
    // window runs that window's loop, and the watcher must go on looking inside it.
    QTimer::singleShot(kPollMs, this, &ModalWatcher::Poll);
    QWidget* modal = QApplication::activePopupWidget();
    if (modal == nullptr) modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        m_current = nullptr;
        return;
    }
    if (modal != m_current) {
        m_current = modal;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        texts << (box != nullptr ? box->text() : modal->windowTitle());
        titles << modal->windowTitle();
    }
    m_handle(modal);
}
