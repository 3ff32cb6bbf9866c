// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The real main dialog, shown offscreen with its endpoint on a test port and names
/// answered by a fake resolver, and the hands to work it as a user does.

#include <QString>
#include <QStringList>

#include "support/FakeResolver.h"
#include "platform/MonotonicClock.h"
#include "platform/SystemTime.h"
#include "ui/HoralithDlg.h"

class LogView;
class QAction;
class QComboBox;
class QWidget;
class QLineEdit;

/// The port the dialog's endpoint binds in tests instead of 123. Below the range the system hands out for port 0, so no other test's socket takes it.
constexpr unsigned short kTestPort = 12123;

/// The action of `widget` (a menu, the log) whose text is `text`, or null.
QAction* FindAction(const QWidget* widget, const QString& text);

class DialogDriver {
public:
    /// The dialog measures intervals on `monotonic` and its endpoint reads `wall`.
    /// The report also goes to `sink` when given.
    explicit DialogDriver(MonotonicClock& monotonic = SteadyClock(), SystemClock& wall = MachineClock(),
                          dInterface* sink = nullptr);

    QLineEdit* Edit(int id) const;
    QString Text(int id) const;
    /// Replaces the text of edit box `id` with `text`, typed key by key.
    void Type(int id, const QString& text);
    /// Replaces the server text with `text`, typed key by key.
    void TypeServer(const QString& text);
    void Click(int id);
    /// Presses `key` on whatever has the keyboard focus in the dialog.
    void Press(Qt::Key key);
    /// Types a server, Repeat and Delay and clicks Query.
    void StartRun(const QString& server, const QString& repeat, const QString& delay);

    QComboBox* Server() const;
    QStringList ServerList() const;
    LogView* Log() const;
    int LogCount() const;
    QString LogLine(int row) const;
    QStringList LogLines() const;
    /// Empties the log without the Clear button, which also stops a run and zeroes counts.
    void ClearLog();

    FakeResolver resolver;  ///< no lookup leaves the process
    CHoralithDlg dlg;
    int setupLines = 0;  ///< lines the endpoint showed when it opened
    bool active = false; ///< the window became the active one and takes keys
};
