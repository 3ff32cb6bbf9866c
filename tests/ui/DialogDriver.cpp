// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogDriver.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ui/LogLines.h"
#include "ui/LogView.h"
#include "ui/Resource.h"

namespace {

EndpointOptions DriverOptions(FakeResolver& resolver, SystemClock& wall, dInterface* sink) {
    EndpointOptions options;
    if (sink != nullptr) options.sinks.push_back(sink);
    options.port = kTestPort;
    options.resolver = &resolver;
    options.clock = &wall;
    return options;
}

}  // namespace

DialogDriver::DialogDriver(MonotonicClock& monotonic, SystemClock& wall, dInterface* sink)
    : dlg(nullptr, DriverOptions(resolver, wall, sink), monotonic) {
    resolver.AddAddress(resolver.hostName, "127.0.0.1");
    dlg.Create();
    dlg.activateWindow();
    active = QTest::qWaitForWindowActive(&dlg);
    setupLines = LogCount();
}

QLineEdit* DialogDriver::Edit(int id) const { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)); }

QString DialogDriver::Text(int id) const { return Edit(id)->text(); }

namespace {

/// Clicks into `edit`, selects all of its text, deletes it and types `text` key by key.
void ReplaceTyping(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

QAction* FindAction(const QWidget* widget, const QString& text) {
    for (QAction* action : widget->actions())
        if (action->text() == text) return action;
    return nullptr;
}

void DialogDriver::Type(int id, const QString& text) { ReplaceTyping(Edit(id), text); }

void DialogDriver::TypeServer(const QString& text) { ReplaceTyping(Server()->lineEdit(), text); }

void DialogDriver::Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }

void DialogDriver::Press(Qt::Key key) {
    QWidget* focus = dlg.focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &dlg, key);
}

void DialogDriver::StartRun(const QString& server, const QString& repeat, const QString& delay) {
    TypeServer(server);
    Type(IDC_REPEAT, repeat);
    Type(IDC_DELAY, delay);
    Click(IDC_QUERY);
}

QComboBox* DialogDriver::Server() const { return qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_SERVER)); }

QStringList DialogDriver::ServerList() const {
    QStringList items;
    for (int i = 0; i < Server()->count(); ++i) items << Server()->itemText(i);
    return items;
}

LogView* DialogDriver::Log() const { return dynamic_cast<LogView*>(dlg.GetDlgItem(IDC_LOG)); }

int DialogDriver::LogCount() const { return Log()->model()->rowCount(); }

QString DialogDriver::LogLine(int row) const { return Log()->model()->index(row, 0).data().toString(); }

QStringList DialogDriver::LogLines() const {
    QStringList lines;
    for (int i = 0; i < LogCount(); ++i) lines << LogLine(i);
    return lines;
}

void DialogDriver::ClearLog() { Log()->Lines().Clear(); }
