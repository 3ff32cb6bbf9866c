// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Watches for modal windows and pop-up menus while it lives, so a test can see and close
/// the message boxes, dialogs and menus that open inside a click.

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

class ModalWatcher : public QObject {
public:
    /// `handle` is given each modal window that opens and must close it, now or on a later
    /// call; it is called again every few milliseconds while that window stays open.
    /// Without one, message boxes are closed with Enter as they appear.
    explicit ModalWatcher(std::function<void(QWidget*)> handle = {});

    QStringList texts;   ///< each window's text (a message box's) or caption, in order
    QStringList titles;  ///< each window's caption

private:
    void Poll();

    std::function<void(QWidget*)> m_handle;
    QWidget* m_current = nullptr;
};

/// Presses Enter on `window`, which closes a message box.
void PressEnter(QWidget* window);
