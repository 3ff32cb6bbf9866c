// SPDX-License-Identifier: GPL-3.0-or-later
// The log's list view underneath the list box: its ring of lines against a plain list of
// strings, and its look against Qt's own item list holding the same lines.
#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <random>

#include "UiTests.h"
#include "ui/LogLines.h"
#include "ui/LogView.h"

Q_DECLARE_METATYPE(QStringList)

namespace {

const QSize kViewSize(260, 120);

/// Qt's item list set up to show lines as the log does: what the log must look like.
std::unique_ptr<QListWidget> PlainList() {
    auto list = std::make_unique<QListWidget>();
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

/// Shows `view` scrolled to the bottom right, without a current line and with the mouse
/// on `elsewhere`: the log of a dialog whose keyboard focus and mouse are elsewhere.
void Show(QAbstractItemView& view, QWidget& elsewhere) {
    view.resize(kViewSize);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Through the lines, so the view knows the mouse was on them and that it left.
    QTest::mouseMove(view.viewport());
    QTest::mouseMove(&elsewhere);
    QTRY_VERIFY(!view.viewport()->underMouse());
    view.selectionModel()->clearCurrentIndex();
    view.scrollToBottom();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
}

void SelectFirstAndThird(QAbstractItemView& view) {
    for (int row : {0, 2}) view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
}

/// `count` lines whose widths differ from line to line; `tag` changes their text but in a
/// font with digits of one width not their widths.
QStringList Numbered(int count, int tag) {
    QStringList lines;
    for (int n = 0; n < count; ++n)
        lines << QString("line %1 %2 ").arg(tag).arg(n, 2, 10, QChar('0')).repeated(n % 7 + 1);
    return lines;
}

}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_elsewhere.setGeometry(kViewSize.width() + 50, kViewSize.height() + 50, 40, 40);
        m_elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_elsewhere));
    }

    /// A stream pushing the oldest out wraps the ring many times; the inserts and removals
    /// elsewhere move lines across the wrap and grow the ring while it is wrapped, and the
    /// shifts move lines through rings longer than the list as well as full ones.
    void ringHoldsWhatAPlainListHolds() {
        LogLines lines;
        QAbstractItemModelTester tester(&lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList expected;
        const unsigned seed = std::random_device{}();
        std::mt19937 random(seed);
        for (int step = 0; step < 3000; ++step) {
            const QString line = QString("line %1").arg(step);
            const int size = static_cast<int>(expected.size());
            const unsigned pick = random() % 11;
            if (pick == 10 && size > 1) {
                // Lines moving up through the rows, as a full log at its bottom takes them.
                QStringList shifted;
                const int count = static_cast<int>(random() % static_cast<unsigned>(size - 1)) + 1;
                for (int i = 0; i < count; ++i) shifted << QString("%1 shifted %2").arg(line).arg(i);
                lines.Shift(shifted);
                expected = expected.mid(count) + shifted;
            } else if (pick < 4 || size == 0) {
                lines.Insert(size, line);
                expected.append(line);
            } else if (pick < 8) {
                lines.Remove(0);
                expected.removeFirst();
            } else if (pick == 8) {
                const int row = static_cast<int>(random() % static_cast<unsigned>(size + 1));
                lines.Insert(row, line);
                expected.insert(row, line);
            } else if (pick == 9) {
                const int row = static_cast<int>(random() % static_cast<unsigned>(size));
                lines.Remove(row);
                expected.removeAt(row);
            }
            QCOMPARE(lines.rowCount(), expected.size());
            for (int row = 0; row < lines.rowCount(); ++row)
                QVERIFY2(lines.index(row).data().toString() == expected[row],
                         qPrintable(QString("step %1, row %2, seed %3").arg(step).arg(row).arg(seed)));
        }
        // The walk may end with no line at all; Replace needs one text per row.
        if (lines.rowCount() == 0) lines.Insert(0, "last");
        lines.Replace(Numbered(lines.rowCount(), 1));
        QCOMPARE(lines.index(0).data().toString(), Numbered(1, 1).first());
        lines.Clear();
        QCOMPARE(lines.rowCount(), 0);
    }

    void looksLikeAPlainListOfTheSameLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("replacement");
        QTest::addColumn<bool>("changeFont");
        QTest::addColumn<bool>("shiftIn");
        const QStringList mixed{"Msg 1 load.bench Mode: 4(server) LI: 0 VN: 3 Stratum: 8 Poll: 0",
                                "Org=Tue Mar 03 2026 07:52:41.123456", "", "Offset=0.000,Roundtrip delay=0.0001"};
        const QStringList many = Numbered(30, 1);
        QTest::newRow("lines of different widths") << mixed << QStringList() << false << false;
        QTest::newRow("more lines than fit") << many << QStringList() << false << false;
        // A reference name of a clock can carry a line break: that row is two lines high.
        QTest::newRow("a line of two lines") << (QStringList(mixed) << "Refid=A\nB" << "last") << QStringList()
                                             << false << false;
        QTest::newRow("measured, then a larger font") << many << QStringList() << true << false;
        QTest::newRow("replaced by lines of the same widths") << many << Numbered(30, 2) << false << false;
        // Texts measured before take the sizes measured then.
        QTest::newRow("replaced by the same lines") << many << many << false << false;
        QTest::newRow("the same lines shifted in") << many << many.mid(0, 7) << false << true;
        QTest::newRow("replaced by lines of other widths") << many << Numbered(30, 1234) << false << false;
        // Lines of other widths, the widest among them as wide as before: the layout stays.
        QStringList narrower = many;
        for (int n = 0; n < narrower.size(); ++n)
            if (n % 7 < 3) narrower[n] = QString("line 12345 %1 ").arg(n).repeated(n % 7 + 1);
        QTest::newRow("replaced by lines of other widths, the widest kept") << many << narrower << false << false;
        QStringList withoutTheWidest = many;
        for (int n = 6; n < withoutTheWidest.size(); n += 7) withoutTheWidest[n] = "short";
        QTest::newRow("replaced by lines without the widest") << many << withoutTheWidest << false << false;
        QStringList taller = many;
        taller[29] = "two\nlines";
        QTest::newRow("replaced by a taller line") << many << taller << false << false;
        QTest::newRow("replaced by fewer lines") << many << Numbered(5, 2) << false << false;
        // New lines at the end push as many out at the front, the view at its bottom.
        QTest::newRow("lines shifted in") << many << Numbered(5, 2) << false << true;
        QTest::newRow("a wider line shifted in") << many << QStringList{many[6] + many[6]} << false << true;
        QTest::newRow("the widest lines shifted out") << many << QStringList(28, "short") << false << true;
        QTest::newRow("a taller line shifted in") << many << QStringList{"two\nlines"} << false << true;
    }

    void looksLikeAPlainListOfTheSameLines() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, replacement);
        QFETCH(bool, changeFont);
        QFETCH(bool, shiftIn);
        LogView log(nullptr);
        std::unique_ptr<QListWidget> plain = PlainList();
        for (const QString& line : lines) log.Lines().Insert(log.Lines().rowCount(), line);
        plain->addItems(lines);
        Show(log, m_elsewhere);
        Show(*plain, m_elsewhere);
        if (changeFont) {
            QFont larger = log.font();
            larger.setPointSize(larger.pointSize() * 2);
            log.setFont(larger);
            plain->setFont(larger);
            Show(log, m_elsewhere);
            Show(*plain, m_elsewhere);
        }
        if (shiftIn) {
            // As the dialog does it: the view that showed the last line shows it again.
            QVERIFY(log.ShiftLines(replacement));
            log.scrollToBottom();
            plain->addItems(replacement);
            for (int i = 0; i < replacement.size(); ++i) delete plain->takeItem(0);
            plain->scrollToBottom();
        } else if (!replacement.isEmpty()) {
            log.ReplaceLines(replacement);
            plain->clear();
            plain->addItems(replacement);
        }
        SelectFirstAndThird(log);
        SelectFirstAndThird(*plain);
        QTRY_COMPARE(log.grab().toImage(), plain->grab().toImage());
        QCOMPARE(log.horizontalScrollBar()->maximum(), plain->horizontalScrollBar()->maximum());
        QCOMPARE(log.verticalScrollBar()->value(), plain->verticalScrollBar()->value());
    }

    /// Elsewhere, moving the lines up in place would move what the user looks at.
    void shiftsInPlaceOnlyAtTheBottomWithNothingSelected() {
        LogView log(nullptr);
        for (const QString& line : Numbered(30, 1)) log.Lines().Insert(log.Lines().rowCount(), line);
        Show(log, m_elsewhere);
        log.verticalScrollBar()->setValue(0);
        QVERIFY(!log.ShiftLines({"new"}));
        log.scrollToBottom();
        log.selectionModel()->select(log.model()->index(3, 0), QItemSelectionModel::Select);
        QVERIFY(!log.ShiftLines({"new"}));
        QCOMPARE(log.Lines().index(29).data().toString(), Numbered(30, 1).last());
        log.selectionModel()->clear();
        QVERIFY(log.ShiftLines({"new"}));
        QCOMPARE(log.Lines().index(29).data().toString(), QString("new"));
        QCOMPARE(log.Lines().index(0).data().toString(), Numbered(30, 1)[1]);
    }

    void replacingTheLinesDropsTheSelectionAndTheCurrentLine_data() {
        QTest::addColumn<QItemSelectionModel::SelectionFlags>("how");
        QTest::newRow("a selected line") << QItemSelectionModel::SelectionFlags(QItemSelectionModel::Select);
        QTest::newRow("a current line") << QItemSelectionModel::SelectionFlags(QItemSelectionModel::Current);
    }

    /// As emptying the list and adding the lines would.
    void replacingTheLinesDropsTheSelectionAndTheCurrentLine() {
        QFETCH(QItemSelectionModel::SelectionFlags, how);
        LogView log(nullptr);
        for (const QString& line : Numbered(3, 1)) log.Lines().Insert(log.Lines().rowCount(), line);
        const QModelIndex middle = log.model()->index(1, 0);
        if (how & QItemSelectionModel::Current)
            log.selectionModel()->setCurrentIndex(middle, QItemSelectionModel::NoUpdate);
        else
            log.selectionModel()->select(middle, how);
        log.ReplaceLines(Numbered(3, 2));
        QVERIFY(!log.selectionModel()->hasSelection());
        QVERIFY(!log.currentIndex().isValid());
        QCOMPARE(log.Lines().index(1).data().toString(), Numbered(3, 2)[1]);
    }

private:
    QWidget m_elsewhere;  ///< where the mouse rests, away from the lines
};

int RunLogViewTests(int argc, char** argv) {
    LogViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "log_view_test.moc"
