// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog as the user meets it: its controls and the names assistive technology
// reads for them, keys, validation messages, the server list and the about box.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "DialogDriver.h"
#include "ModalWatcher.h"
#include "UiTests.h"
#include "ui/Resource.h"

/// How a test closes the about box. Outside the anonymous namespace, as the test class's
/// lambdas hold one.
enum class CloseBy { OkButton, Enter, Escape, CloseButton };

namespace {

// The ampersand marks the mnemonic letter and is part of the action's text, so the lookup in the
// menu handler needs it.
constexpr const char* kAboutText = "&About Horalith...";

/// Clicks the about box's OK, or closes it with a key or its close button.
void CloseAbout(QWidget* about, CloseBy how) {
    switch (how) {
        case CloseBy::OkButton:
            // Called without a name, findChild returns the first push button it meets, so this
            // relies on OK being that button in the about box.
            QTest::mouseClick(about->findChild<QPushButton*>(), Qt::LeftButton);
            break;
        case CloseBy::Enter:
            QTest::keyClick(about, Qt::Key_Return);
            break;
        case CloseBy::Escape:
            QTest::keyClick(about, Qt::Key_Escape);
            break;
        case CloseBy::CloseButton:
            about->close();
            break;
    }
}

}  // namespace

// Lets addColumn and QFETCH carry a CloseBy through QVariant. The macro has to stand at global
// scope, after the enum is defined.
Q_DECLARE_METATYPE(CloseBy)

class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithItsControlsInTemplateOrder() {
        DialogDriver d;
        QCOMPARE(d.dlg.windowTitle(), QString("Horalith"));
        QCOMPARE(d.Text(IDC_REPEAT), QString("1"));
        // Delay starts at 0 like the four counters, but it stays editable, so the read-only check
        // below leaves it out.
        for (int id : {IDC_DELAY, IDC_SENT, IDC_RECEIVED, IDC_ELAPSED, IDC_RECVPERSEC}) QCOMPARE(d.Text(id), QString("0"));
        for (int id : {IDC_SENT, IDC_RECEIVED, IDC_ELAPSED, IDC_RECVPERSEC}) QVERIFY(d.Edit(id)->isReadOnly());
        QVERIFY(qobject_cast<QPushButton*>(d.dlg.GetDlgItem(IDC_QUERY))->isDefault());

        // The keyboard starts on Query and Tab walks the tab stops in template order.
        QVERIFY(d.active);
        QCOMPARE(QApplication::focusWidget(), d.dlg.GetDlgItem(IDC_QUERY));
        const int order[] = {IDC_CLEAR, IDOK, IDC_LOG, IDC_REPEAT, IDC_DELAY, IDC_SENT, IDC_RECEIVED, IDC_ELAPSED,
                             IDC_RECVPERSEC, IDC_SERVER, IDC_QUERY};
        // The walk starts on Query, and Query is also the last entry, so eleven Tabs prove both
        // the order and that it wraps round to where it began.
        for (int id : order) {
            d.Press(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // A direct child of the control counts too, since a compound control such as an
            // editable combo box may hand the focus to a widget inside it.
            QVERIFY2(focus == d.dlg.GetDlgItem(id) || focus->parentWidget() == d.dlg.GetDlgItem(id),
                     qPrintable(QString("focus should be on control %1").arg(id)));
        }
    }

    void showsEveryCaptionWholeWithoutOverlaps() {
        DialogDriver d;
        // Only direct children are compared: their geometries share the dialog's coordinates,
        // while the inner parts of a compound control lie inside it and would count as overlaps.
        const QList<QWidget*> controls = d.dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            if (!control->isVisible()) continue;
            QVERIFY(d.dlg.rect().contains(control->geometry()));
            // A label's size hint is the width its text needs, so a narrower label would show only
            // part of its caption.
            if (auto* label = qobject_cast<QLabel*>(control))
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text() + " is cut"));
            // Controls may touch but not share a pixel: one covering x 0 to 9 and a neighbour
            // starting at x 10 do not intersect.
            for (QWidget* other : controls)
                if (other != control && other->isVisible())
                    QVERIFY2(!control->geometry().intersects(other->geometry()),
                             qPrintable(control->objectName() + " overlaps another control"));
        }
    }

    void namesEveryFieldForAssistiveTechnology() {
        DialogDriver d;
        const std::pair<int, QString> fields[] = {
            {IDC_SERVER, "NTP Server"}, {IDC_REPEAT, "Repeat"},         {IDC_DELAY, "Delay (mS)"},
            {IDC_SENT, "Sent"},         {IDC_RECEIVED, "Received"},     {IDC_ELAPSED, "Elapsed time"},
            {IDC_RECVPERSEC, "Recv'd/Sec"}, {IDC_LOG, "Log"},
        };
        for (const auto& [id, name] : fields) {
            QWidget* field = d.dlg.GetDlgItem(id);
            // Asks through the accessibility interface, the way a screen reader does, rather than
            // reading the widget's own property.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        // Every caption on the dialog belongs to the field it stands beside.
        for (QLabel* label : d.dlg.findChildren<QLabel*>()) {
            // This check must come first: it leaves the test before the next line would use a null
            // buddy.
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text() + " names no field"));
            QCOMPARE(label->buddy()->accessibleName(), label->text());
        }
    }

    // Each row gives the two fields as typed, the one message expected, and the id of the control
    // that must have the focus afterwards.
    void refusesAnInvalidFieldAndStartsNothing_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failingBox");
        QTest::newRow("repeat 0") << "0" << "0" << "Please enter an integer between 1 and 1000000000." << IDC_REPEAT;
        QTest::newRow("repeat above range")
            << "1000000001" << "0" << "Please enter an integer between 1 and 1000000000." << IDC_REPEAT;
        QTest::newRow("repeat empty") << "" << "0" << "Please enter a positive integer." << IDC_REPEAT;
        // 4294967296 is 2 to the power 32, one more than 32 unsigned bits hold, so it gets the
        // message for text that is no usable number. 1000000001 above does fit and gets the range
        // message instead.
        QTest::newRow("repeat beyond 32 bits") << "4294967296" << "0" << "Please enter a positive integer."
                                               << IDC_REPEAT;
        // Repeat holds a valid 3 here, so the refusal can only come from Delay.
        QTest::newRow("delay above range")
            << "3" << "60001" << "Please enter an integer between 0 and 60000." << IDC_DELAY;
        QTest::newRow("delay empty") << "3" << "" << "Please enter a positive integer." << IDC_DELAY;
    }

    void refusesAnInvalidFieldAndStartsNothing() {
        QFETCH(QString, repeat);
        QFETCH(QString, delay);
        QFETCH(QString, message);
        QFETCH(int, failingBox);
        DialogDriver d;
        d.TypeServer("ntp.test");
        d.Type(IDC_REPEAT, repeat);
        d.Type(IDC_DELAY, delay);

        {
            // A message box runs its own event loop inside Click; the watcher's timer fires there
            // and presses Enter, and only then does Click return. Without a watcher the test would
            // hang on the box. Comparing the whole list also proves that exactly one box appeared.
            // Each step has a watcher of its own, so its texts start empty.
            ModalWatcher watcher;
            d.Click(IDC_QUERY);
            QCOMPARE(watcher.texts, QStringList{message});
            QCOMPARE(watcher.titles, QStringList{QCoreApplication::applicationName()});
        }
        QCOMPARE(d.dlg.focusWidget(), d.dlg.GetDlgItem(failingBox));
        QVERIFY(!d.dlg.IsTimerRunning());
        // A refused query must not add its server to the list either.
        QVERIFY(d.ServerList().isEmpty());

        // Exit refuses to close with the same message; Esc closes without asking.
        {
            ModalWatcher watcher;
            d.Click(IDOK);
            QCOMPARE(watcher.texts, QStringList{message});
        }
        QVERIFY(d.dlg.isVisible());
        {
            // Checks for silence: any box opened by Esc would be recorded here and fail the test.
            ModalWatcher watcher;
            d.Press(Qt::Key_Escape);
            QVERIFY(watcher.texts.isEmpty());
        }
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(d.dlg.result(), IDCANCEL);
    }

    // Takes the largest value of each range. A delay of 60000 ms also keeps the run waiting for
    // its next tick, so the timer is still on when the test looks.
    void takesTheBoundsOfBothRanges() {
        DialogDriver d;
        d.TypeServer("ntp.test");
        d.Type(IDC_REPEAT, "1000000000");
        d.Type(IDC_DELAY, "60000");
        ModalWatcher watcher;
        d.Click(IDC_QUERY);
        QVERIFY(watcher.texts.isEmpty());
        QVERIFY(d.dlg.IsTimerRunning());
        QCOMPARE(d.ServerList(), QStringList{"ntp.test"});
    }

    void refusesAServerWhosePortNoServerCanHave() {
        DialogDriver d;
        // The first server is valid and the second has a port one above 65535. One bad entry
        // refuses the whole line, and the message quotes only that entry.
        d.TypeServer("ntp1.test:1123, ntp2.test:65536");
        {
            ModalWatcher watcher;
            d.Click(IDC_QUERY);
            QCOMPARE(watcher.texts, QStringList{"\"ntp2.test:65536\": the port must be a number from 1 to 65535."});
        }
        // QCOMPARE wants both sides of one type, hence the cast from the combo box to QWidget.
        QCOMPARE(d.dlg.focusWidget(), static_cast<QWidget*>(d.Server()));
        QVERIFY(!d.dlg.IsTimerRunning());
        QVERIFY(d.ServerList().isEmpty());

        // Mended, it runs.
        d.TypeServer("ntp1.test:1123, ntp2.test:65535");
        d.Type(IDC_DELAY, "60000");
        ModalWatcher watcher;
        d.Click(IDC_QUERY);
        QVERIFY(watcher.texts.isEmpty());
        QVERIFY(d.dlg.IsTimerRunning());
    }

    // The number in "how" picks the case in the test's switch; 3 falls to its default. Only Exit
    // ends with IDOK.
    void closesWithExitEscAndTheCloseButton_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Exit") << 0 << IDOK;
        QTest::newRow("Esc") << 1 << IDCANCEL;
        QTest::newRow("close button") << 2 << IDCANCEL;
        QTest::newRow("Close in the window menu") << 3 << IDCANCEL;
    }

    void closesWithExitEscAndTheCloseButton() {
        QFETCH(int, how);
        QFETCH(int, result);
        DialogDriver d;
        ModalWatcher watcher;
        switch (how) {
            case 0:
                d.Click(IDOK);
                break;
            case 1:
                d.Press(Qt::Key_Escape);
                break;
            case 2:
                d.dlg.close();
                break;
            default:
                FindAction(d.dlg.GetSystemMenu(), "&Close")->trigger();
                break;
        }
        // The fields still hold their valid starting values, so none of the four ways has a reason
        // to show a message.
        QVERIFY(watcher.texts.isEmpty());
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(d.dlg.result(), result);
    }

    void enterPressesQueryUnlessAnotherButtonHasTheFocus() {
        DialogDriver d;
        d.TypeServer("nowhere.test");
        d.Type(IDC_DELAY, "60000");
        // Enter in an edit box goes to the dialog's default button, Query. The long delay keeps
        // the run alive until Clear ends it below.
        d.Press(Qt::Key_Return);  // in the Delay box
        QVERIFY(d.dlg.IsTimerRunning());
        QCOMPARE(d.ServerList(), QStringList{"nowhere.test"});

        // With the focus on Clear, Enter presses Clear instead: the run stops, while the server
        // list keeps its entry, as the last comparison shows.
        d.dlg.GetDlgItem(IDC_CLEAR)->setFocus();
        d.Press(Qt::Key_Return);
        QVERIFY(!d.dlg.IsTimerRunning());

        // Enter in the server box queries once and adds nothing of its own.
        d.TypeServer("other.test");
        // The key goes straight to the line edit, because an editable combo box can insert its
        // text on Enter by itself. A second copy of the entry would show in the list.
        QTest::keyClick(d.Server()->lineEdit(), Qt::Key_Return);
        QVERIFY(d.dlg.IsTimerRunning());
        QCOMPARE(d.ServerList(), (QStringList{"nowhere.test", "other.test"}));
        QCOMPARE(d.Server()->currentText(), QString("other.test"));
    }

    // The first spelling stays: "B.TEST" matches "b.test" and "a.TEST" matches "A.test", so five
    // queries leave three entries. The box itself still shows the last text as typed, "a.TEST".
    void keepsEachServerOnceSortedIgnoringCase() {
        DialogDriver d;
        d.Type(IDC_DELAY, "60000");
        for (const char* server : {"b.test", "A.test", "B.TEST", "c.test", "a.TEST"}) {
            d.TypeServer(server);
            d.Click(IDC_QUERY);
        }
        QCOMPARE(d.ServerList(), (QStringList{"A.test", "b.test", "c.test"}));
        QCOMPARE(d.Server()->currentText(), QString("a.TEST"));
    }

    void opensTheAboutBoxFromTheWindowMenu_data() {
        QTest::addColumn<CloseBy>("how");
        QTest::newRow("OK") << CloseBy::OkButton;
        QTest::newRow("Enter") << CloseBy::Enter;
        QTest::newRow("Esc") << CloseBy::Escape;
        QTest::newRow("close button") << CloseBy::CloseButton;
    }

    void opensTheAboutBoxFromTheWindowMenu() {
        QFETCH(CloseBy, how);
        DialogDriver d;
        // A run goes on under the about box: each tick tries an unknown name.
        d.TypeServer("nowhere.test");
        // Delay stays at its starting 0, so ticks follow one another and Sent keeps rising while
        // the box is open.
        d.Type(IDC_REPEAT, "1000");
        d.Click(IDC_QUERY);

        QStringList labels;
        QStringList cutLabels;
        bool iconShown = false;
        // Stays -1 until the handler first sees the about box.
        int sentWhenOpened = -1;
        // The handler gets the window menu first and picks About from it; later calls get the
        // about box, every few milliseconds until it closes. It holds references to the locals
        // above, so the watcher is declared after them and is destroyed before them.
        ModalWatcher watcher([&](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                FindAction(menu, kAboutText)->trigger();
                return;
            }
            // The box is inspected on the first call only; repeated calls would add its labels
            // again and break the count of three.
            if (sentWhenOpened < 0) {
                sentWhenOpened = d.Text(IDC_SENT).toInt();
                for (QLabel* label : window->findChildren<QLabel*>()) {
                    // A label without text, as one holding only the icon, is left out of the list.
                    if (!label->text().isEmpty()) labels << label->text();
                    if (label->width() < label->sizeHint().width() || !window->rect().contains(label->geometry()))
                        cutLabels << label->text();
                    if (!label->pixmap().isNull()) iconShown = label->pixmap().size() == QSize(32, 32);
                }
            }
            // Closes the box only once the run has moved on beneath it: opened at 5 sent, it
            // closes at 8, the first count above 7. If the box stopped the run, it would never be
            // closed.
            if (d.Text(IDC_SENT).toInt() > sentWhenOpened + 2) CloseAbout(window, how);
        });
        // A right click on the dialog opens its window menu.
        QLabel* label = nullptr;
        for (QLabel* candidate : d.dlg.findChildren<QLabel*>())
            if (candidate->text() == "Repeat") label = candidate;
        QVERIFY(label != nullptr);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
        // sendEvent delivers at once, and the checks below count on the menu and the about box
        // having come and gone before it returns.
        QApplication::sendEvent(label, &rightClick);

        // The watcher also records the menu's caption, so the about box is the last title rather
        // than the only one.
        QCOMPARE(watcher.titles.last(), QString("About Horalith"));
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels[0], QString("Horalith Version 2.0"));
        QVERIFY(labels[1].contains("Copyright"));
        QCOMPARE(labels[2], QString("License GPL-3.0-or-later"));
        QCOMPARE(cutLabels, QStringList{});
        QVERIFY(iconShown);
        QVERIFY(d.dlg.isVisible());
        QVERIFY(d.dlg.IsTimerRunning());
    }

    // The rows fit an id whose low four bits are dropped: 16 to 31 all become 16, which opens the
    // about box, while 15 becomes 0 and 32 stays 32, and neither does anything visible.
    void handsSystemCommandsOnByTheirMaskedId_data() {
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("opensAbout");
        QTest::addColumn<bool>("closes");
        QTest::newRow("16") << 16U << true << false;
        QTest::newRow("31") << 31U << true << false;
        QTest::newRow("15") << 15U << false << false;
        QTest::newRow("32") << 32U << false << false;
        QTest::newRow("close") << uint(SC_CLOSE) << false << true;
    }

    void handsSystemCommandsOnByTheirMaskedId() {
        QFETCH(uint, id);
        QFETCH(bool, opensAbout);
        QFETCH(bool, closes);
        DialogDriver d;
        // Esc closes the about box whenever it opens, so OnSysCommand can return.
        ModalWatcher watcher([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
        d.dlg.OnSysCommand(id, 0);
        // For ids that open nothing the list must stay empty, so a stray window fails the test as
        // well.
        QCOMPARE(watcher.titles, opensAbout ? QStringList{"About Horalith"} : QStringList{});
        QCOMPARE(d.dlg.isVisible(), !closes);
    }
};

int RunDialogTests(int argc, char** argv) {
    DialogTest test;
    // qExec runs the private slots as tests, feeding each from the slot of the same name ending in
    // _data where there is one, and returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_test.moc"
