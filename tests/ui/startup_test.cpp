// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the socket check's failure message and exit status 1, a normal start that
// lives as long as its dialog and ends with 0, and a start with the command line's values.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "ModalWatcher.h"
#include "UiTests.h"
#include "support/FakeResolver.h"
#include "ui/HoralithApp.h"
#include "ui/HoralithDlg.h"
#include "ui/Resource.h"

namespace {

/// The dialog's endpoint with `resolver`, which names this machine 127.0.0.1.
EndpointOptions FakeNames(FakeResolver& resolver) {
    // The options keep only a pointer, so the resolver must outlive the app that uses them.
    resolver.AddAddress(resolver.hostName, "127.0.0.1");
    EndpointOptions options;
    options.resolver = &resolver;
    return options;
}

}  // namespace

// InitInstance holds the whole life of the program and returns only after its dialog or message
// has closed. Each test therefore sets up its ModalWatcher first and acts from there. The return
// value is FALSE after success and failure alike, so ExitCode tells them apart.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void failedSocketCheckShowsOneMessageAndEnds() {
        bool checked = false;
        CHoralithApp app([&] {
            checked = true;
            return false;
        });
        ModalWatcher watcher;
        QCOMPARE(app.InitInstance(), FALSE);
        QCOMPARE(app.ExitCode(), 1);
        QVERIFY(checked);
        QCOMPARE(watcher.texts, QStringList{"Windows sockets initialization failed."});
        QCOMPARE(watcher.titles, QStringList{QCoreApplication::applicationName()});
        // After a failed check no window may be left open, neither the message nor the dialog.
        for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
    }

    void runsTheDialogUntilItCloses() {
        FakeResolver resolver;
        CHoralithApp app([] { return true; }, WindowStart{}, FakeNames(resolver));
        // Escape closes the dialog; without it InitInstance would not return.
        ModalWatcher watcher([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
        QCOMPARE(app.InitInstance(), FALSE);
        QCOMPARE(watcher.titles, QStringList{"Horalith"});
        QCOMPARE(app.ExitCode(), 0);
        // Only windows that contain a list view, as the dialog does, have to be hidden; others are
        // ignored.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(window->findChild<QListView*>() == nullptr || !window->isVisible());
    }

    void startsWithTheCommandLineValuesAndPressesQuery() {
        FakeResolver resolver;
        CHoralithApp app([] { return true; }, WindowStart{{"nowhere.test", 7, 25}, true, nullptr},
                         FakeNames(resolver));
        QString server, delay;
        QStringList listed;
        QElapsedTimer waited;
        waited.start();
        // Called repeatedly while the dialog is open. The first call reads the server and the
        // delay, and later ones wait for the requests to go out.
        ModalWatcher watcher([&](QWidget* window) {
            auto* dlg = dynamic_cast<CHoralithDlg*>(window);
            if (dlg == nullptr) return;
            const auto text = [dlg](int id) { return qobject_cast<QLineEdit*>(dlg->GetDlgItem(id))->text(); };
            auto* combo = qobject_cast<QComboBox*>(dlg->GetDlgItem(IDC_SERVER));
            if (server.isEmpty()) {
                server = combo->currentText();
                delay = text(IDC_DELAY);
            }
            // Query was pressed: the server went into the list and Repeat requests went out.
            if (text(IDC_SENT) == "7" || waited.elapsed() > kRunTimeoutMs) {
                for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
                listed << text(IDC_SENT);
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        QCOMPARE(app.InitInstance(), FALSE);
        QCOMPARE(server, QString("nowhere.test"));
        QCOMPARE(delay, QString("25"));
        // The list holds the combo box entries followed by Sent, so this also proves that the
        // server was entered once and nothing else is in the box.
        QCOMPARE(listed, (QStringList{"nowhere.test", "7"}));
    }
};

int RunStartupTests(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
