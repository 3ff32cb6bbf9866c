// The log's list view underneath the list box: its ring of lines against a plain list of
// strings, and its look against Qt's own item list holding the same lines.
#include <QAbstractItemModelTester>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <random>

#include "UiTests.h"
#include "ui/LogLines.h"
#include "ui/LogListWidget.h"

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

/// Shows `view`, selects rows 0 and 2 and scrolls to the bottom right.
void ShowLines(QListView& view) {
    view.resize(kViewSize);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.clearSelection();
    for (int row : {0, 2}) view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
    view.scrollToBottom();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
}

}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private slots:
    /// A stream pushing the oldest out wraps the ring many times; the inserts and removals
    /// elsewhere move lines across the wrap and grow the ring while it is wrapped.
    void ringHoldsWhatAPlainListHolds() {
        LogLines lines;
        QAbstractItemModelTester tester(&lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList expected;
        const unsigned seed = std::random_device{}();
        std::mt19937 random(seed);
        for (int step = 0; step < 3000; ++step) {
            const QString line = QString("line %1").arg(step);
            const int size = static_cast<int>(expected.size());
            const unsigned pick = random() % 10;
            if (pick < 4 || size == 0) {
                lines.Insert(size, line);
                expected.append(line);
            } else if (pick < 8) {
                lines.Remove(0);
                expected.removeFirst();
            } else if (pick == 8) {
                const int row = static_cast<int>(random() % static_cast<unsigned>(size + 1));
                lines.Insert(row, line);
                expected.insert(row, line);
            } else {
                const int row = static_cast<int>(random() % static_cast<unsigned>(size));
                lines.Remove(row);
                expected.removeAt(row);
            }
            QCOMPARE(lines.rowCount(), expected.size());
            for (int row = 0; row < lines.rowCount(); ++row)
                QVERIFY2(lines.index(row).data().toString() == expected[row],
                         qPrintable(QString("step %1, row %2, seed %3").arg(step).arg(row).arg(seed)));
        }
        lines.Clear();
        QCOMPARE(lines.rowCount(), 0);
    }

    void looksLikeAPlainListOfTheSameLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("changeFont");
        const QStringList mixed{"Msg 1 load.bench Mode: 4(server) LI: 0 VN: 3 Stratum: 8 Poll: 0",
                                "Org=Tue Mar 03 2026 07:52:41.123456", "", "Offset=0.000,Roundtrip delay=0.0001"};
        QStringList many;
        for (int n = 0; n < 30; ++n) many << QString("line %1 ").arg(n).repeated(n % 7 + 1);
        QTest::newRow("lines of different widths") << mixed << false;
        QTest::newRow("more lines than fit") << many << false;
        // A reference name of a clock can carry a line break: that row is two lines high.
        QTest::newRow("a line of two lines") << (QStringList(mixed) << "Refid=A\nB" << "last") << false;
        QTest::newRow("measured, then a larger font") << many << true;
    }

    void looksLikeAPlainListOfTheSameLines() {
        QFETCH(QStringList, lines);
        QFETCH(bool, changeFont);
        std::unique_ptr<QListView> log(CreateLogListWidget(nullptr));
        std::unique_ptr<QListWidget> plain = PlainList();
        for (const QString& line : lines) {
            LinesOf(*log).Insert(LinesOf(*log).rowCount(), line);
            plain->addItem(line);
        }
        ShowLines(*log);
        ShowLines(*plain);
        if (changeFont) {
            QFont larger = log->font();
            larger.setPointSize(larger.pointSize() * 2);
            log->setFont(larger);
            plain->setFont(larger);
            ShowLines(*log);
            ShowLines(*plain);
        }
        QCOMPARE(log->horizontalScrollBar()->maximum(), plain->horizontalScrollBar()->maximum());
        QCOMPARE(log->verticalScrollBar()->maximum(), plain->verticalScrollBar()->maximum());
        QCOMPARE(log->grab().toImage(), plain->grab().toImage());
    }
};

int RunLogViewTests(int argc, char** argv) {
    LogViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "log_view_test.moc"
