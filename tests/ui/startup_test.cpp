// Start-up: the socket check's failure message, and a normal start that lives as long
// as its dialog.
#include <QApplication>
#include <QListView>
#include <QTest>

#include "ModalWatcher.h"
#include "UiTests.h"
#include "support/FakeResolver.h"
#include "ui/HoralithApp.h"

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
        QVERIFY(checked);
        QCOMPARE(watcher.texts, QStringList{"Windows sockets initialization failed."});
        QCOMPARE(watcher.titles, QStringList{QCoreApplication::applicationName()});
        for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
    }

    void runsTheDialogUntilItCloses() {
        FakeResolver resolver;
        resolver.AddAddress(resolver.hostName, "127.0.0.1");
        CHoralithApp app([] { return true; });
        ModalWatcher watcher([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
        QCOMPARE(app.InitInstance(), FALSE);
        QCOMPARE(watcher.titles, QStringList{"Horalith"});
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(window->findChild<QListView*>() == nullptr || !window->isVisible());
    }
};

int RunStartupTests(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
