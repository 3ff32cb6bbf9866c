// SPDX-License-Identifier: GPL-3.0-or-later
// The log as the user reads it: the 70-line cap, scrolling both ways, following new
// lines, and copying lines out.
#include <QAction>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "DialogDriver.h"
#include "support/UdpPeer.h"
#include "ui/LogView.h"
#include "ui/Resource.h"
#include "UiTests.h"

namespace {

QString Numbered(int n) { return QString("line %1").arg(n); }

/// Shows lines `from` to `to` through the dialog's sink, as the endpoint does, and waits
/// until the last of them is on screen.
void ShowLines(DialogDriver& d, int from, int to) {
    for (int n = from; n <= to; ++n) d.dlg.ShowText(Numbered(n).toStdString());
    // The text of the last line is what is waited for, since the count stands still once the log
    // is full. The count is tested first, so an empty log never asks for row -1.
    QTRY_VERIFY(d.LogCount() > 0 && d.LogLine(d.LogCount() - 1) == Numbered(to));
}

QRect RowRect(const QListView* log, int row) { return log->visualRect(log->model()->index(row, 0)); }

bool LastLineInView(const QListView* log) {
    const QRect last = RowRect(log, log->model()->rowCount() - 1);
    // The whole row has to fit, so one that is cut off at the bottom edge does not count as in
    // view.
    return log->viewport()->rect().contains(last);
}

void ClickRow(QListView* log, int row, Qt::KeyboardModifiers modifiers) {
    // Row rectangles are in viewport coordinates, so the click goes to the viewport. The row must
    // be scrolled into view beforehand.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, modifiers, RowRect(log, row).center());
}


}  // namespace

class LogTest : public QObject {
    Q_OBJECT

private slots:
    void holdsTheLatestSeventyLines() {
        DialogDriver d;
        d.ClearLog();
        ShowLines(d, 1, 70);
        QCOMPARE(d.LogCount(), 70);
        QCOMPARE(d.LogLines().first(), Numbered(1));
        ShowLines(d, 71, 71);
        QCOMPARE(d.LogCount(), 70);
        QCOMPARE(d.LogLines().first(), Numbered(2));
        QCOMPARE(d.LogLines().last(), Numbered(71));
    }

    void aBurstKeepsTheLatestSeventyInOrder() {
        DialogDriver d;
        ShowLines(d, 1, 200);
        QCOMPARE(d.LogCount(), 70);
        // 200 lines less the last 70 leaves 131 as the oldest kept. Any set-up lines are pushed
        // out too, so the log needs no clearing first.
        QCOMPARE(d.LogLines().first(), Numbered(131));
        QCOMPARE(d.LogLines().last(), Numbered(200));
    }

    void countsJustReceivedAreNotLostToTheNextExchange() {
        DialogDriver d;
        for (int i = 0; i < 3; ++i) d.dlg.MessageReceived(ReportedMessage());
        d.Click(IDC_QUERY);  // an exchange while the boxes still show the older counts
        QTRY_COMPARE(d.Text(IDC_RECEIVED), QString("3"));
        d.dlg.MessageReceived(ReportedMessage());
        // A total taken from the boxes at the click would have lost the first three messages.
        // Reaching 4 shows that the count went on from 3.
        QTRY_COMPARE(d.Text(IDC_RECEIVED), QString("4"));
    }

    void showsTheSetUpLinesAtOnce() {
        // Bound before the dialog exists, so that the port is already taken when the dialog sets
        // itself up.
        UdpPeer holder("0.0.0.0", kTestPort);
        QVERIFY2(holder.Bound(), holder.error.c_str());
        DialogDriver d;
        QVERIFY(d.setupLines >= 1);
        // Compared without waiting: the line must be there as soon as the dialog is constructed.
        QCOMPARE(d.LogLines().first(), QString(kPortInUseLine));
    }

    void setUpLinesComeFirst() {
        DialogDriver d;
        ShowLines(d, 1, 2);
        QCOMPARE(d.LogLines().mid(d.setupLines), (QStringList{Numbered(1), Numbered(2)}));
    }

    void followsNewLinesWhileAtTheBottom() {
        DialogDriver d;
        ShowLines(d, 1, 69);
        QVERIFY(LastLineInView(d.Log()));
        // Crosses the cap, so following is tested while old lines are being removed as well.
        ShowLines(d, 70, 75);
        QVERIFY(LastLineInView(d.Log()));
        QCOMPARE(d.LogLines().last(), Numbered(75));
    }

    void staysOnTheLinesTheUserScrolledTo() {
        DialogDriver d;
        d.ClearLog();
        ShowLines(d, 1, 70);
        QScrollBar* bar = d.Log()->verticalScrollBar();
        QVERIFY(bar->maximum() > 10);
        bar->setValue(10);
        const int topRow = d.Log()->indexAt(QPoint(1, 1)).row();
        // The text is kept rather than the row, because the same line moves up five rows when five
        // older ones go.
        const QString topLine = d.LogLine(topRow);

        ShowLines(d, 71, 75);  // each pushes the oldest line out
        QVERIFY(!LastLineInView(d.Log()));
        QCOMPARE(d.LogLine(d.Log()->indexAt(QPoint(1, 1)).row()), topLine);

        bar->setValue(bar->maximum());  // back at the bottom, it follows again
        ShowLines(d, 76, 76);
        QVERIFY(LastLineInView(d.Log()));
    }

    void scrollsSidewaysToAWideLine() {
        DialogDriver d;
        QScrollBar* bar = d.Log()->horizontalScrollBar();
        QCOMPARE(bar->maximum(), 0);
        ShowLines(d, 1, 1);
        const QString wide = QString("wide ").repeated(100) + "end";
        d.dlg.ShowText(wide.toStdString());
        // A numbered line after the wide one gives ShowLines something to wait for, and puts the
        // wide line second from the end.
        ShowLines(d, 2, 2);
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(bar->isVisible());
        bar->setValue(bar->maximum());
        const QRect line = RowRect(d.Log(), d.LogCount() - 2);
        QVERIFY(line.right() <= d.Log()->viewport()->width());
        // The row spans the full text, so nothing was elided or wrapped to make it fit.
        QVERIFY(line.width() >= d.Log()->fontMetrics().horizontalAdvance(wide));
    }

    void copiesTheSelectedLinesInLogOrder_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Ctrl+C") << false;
        QTest::newRow("context menu") << true;
    }

    void copiesTheSelectedLinesInLogOrder() {
        QFETCH(bool, fromMenu);
        DialogDriver d;
        d.ClearLog();
        ShowLines(d, 1, 5);
        // Otherwise text left by the previous data row could satisfy the comparison.
        QGuiApplication::clipboard()->clear();
        ClickRow(d.Log(), 3, Qt::NoModifier);
        ClickRow(d.Log(), 0, Qt::ControlModifier);
        ClickRow(d.Log(), 1, Qt::ControlModifier);

        if (fromMenu) {
            QAction* copy = FindAction(d.Log(), "&Copy");
            QVERIFY(copy != nullptr);
            // With this policy Qt builds the context menu from the widget's own actions, so
            // triggering the action stands for choosing it there.
            QCOMPARE(d.Log()->contextMenuPolicy(), Qt::ActionsContextMenu);
            copy->trigger();
        } else {
            QTest::keyClick(d.Log(), Qt::Key_C, Qt::ControlModifier);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("line 1\nline 2\nline 4\n"));

        // Select All, then copy: every line.
        QTest::keyClick(d.Log(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.Log(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("line 1\nline 2\nline 3\nline 4\nline 5\n"));
    }
};

int RunLogTests(int argc, char** argv) {
    LogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "log_test.moc"
