// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of a run against a real NTP server (chronyd on 127.0.0.5, port 123): opened
// from the window menu beside the unchanged dialog, every answer of the current run with
// its figures, emptied by Clear and started over by Query.
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "DialogDriver.h"
#include "UiTests.h"
#include "support/Chronyd.h"
#include "ui/Resource.h"

namespace {

constexpr const char* kServer = "127.0.0.5";
constexpr int kRunTimeoutMs = 20000;

/// Opens the graph from the dialog's window menu; the graph's window.
QWidget* OpenGraph(DialogDriver& d) {
    FindAction(d.dlg.GetSystemMenu(), "&Graph...")->trigger();
    for (QWidget* child : d.dlg.findChildren<QWidget*>())
        if (child->isWindow() && child->windowTitle() == "Horalith Graph") return child;
    return nullptr;
}

/// The graph's offset and delay series, in that order.
QList<QLineSeries*> Series(QWidget* graph) {
    QList<QLineSeries*> series;
    for (QAbstractSeries* one : graph->findChild<QChartView*>()->chart()->series())
        series << qobject_cast<QLineSeries*>(one);
    return series;
}

QString Figures(QWidget* graph) { return graph->findChild<QLabel*>()->text(); }

/// "name (ms): min a   mean b   max c   sd d" of the y values of `points`.
QString FiguresLine(const QString& name, const QList<QPointF>& points) {
    double min = points[0].y(), max = points[0].y(), sum = 0;
    for (const QPointF& p : points) {
        min = std::min(min, p.y());
        max = std::max(max, p.y());
        sum += p.y();
    }
    const double mean = sum / points.size();
    double squares = 0;
    for (const QPointF& p : points) squares += (p.y() - mean) * (p.y() - mean);
    const auto ms = [](double value) { return QString::number(value, 'f', 3); };
    return QString("%1 (ms): min %2   mean %3   max %4   sd %5")
        .arg(name, ms(min), ms(mean), ms(max), ms(std::sqrt(squares / points.size())));
}

}  // namespace

class GraphTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_chronyd.Running(), m_chronyd.error.c_str()); }

    void opensBesideTheDialogFromItsWindowMenu() {
        DialogDriver d;
        const QSize size = d.dlg.size();
        QStringList entries;
        for (QAction* action : d.dlg.GetSystemMenu()->actions()) entries << action->text();
        QCOMPARE(entries, (QStringList{"&Close", "&Graph...", "&All addresses", "", "&About Horalith..."}));

        QWidget* graph = OpenGraph(d);
        QVERIFY(graph != nullptr);
        QVERIFY(graph->isVisible());
        QCOMPARE(d.dlg.size(), size);
        QCOMPARE(Series(graph)[0]->count(), 0);
        QVERIFY(Figures(graph).startsWith("Answers: 0\nOffset (ms): min -   mean -"));
        // Opening it again brings the same window back.
        QCOMPARE(OpenGraph(d), graph);
    }

    void showsEveryAnswerOfTheRunUntilClear() {
        DialogDriver d;
        QWidget* graph = OpenGraph(d);
        d.StartRun(kServer, "5", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("5"), kRunTimeoutMs);
        const QList<QLineSeries*> series = Series(graph);
        QTRY_COMPARE(series[0]->count(), 5);
        QCOMPARE(series[1]->count(), 5);

        // Each point is its answer's last report line, in milliseconds against seconds since Query.
        QTRY_COMPARE(d.LogCount(), d.setupLines + 5 * 7);
        const QStringList lines = d.LogLines().mid(d.setupLines);
        const QList<QPointF> offsets = series[0]->points();
        const QList<QPointF> delays = series[1]->points();
        for (int answer = 0; answer < 5; ++answer) {
            QCOMPARE(lines[7 * answer + 6], QString::asprintf("Offset=%.3f,Roundtrip delay=%.4f",
                                                              offsets[answer].y() / 1000, delays[answer].y() / 1000));
            QCOMPARE(delays[answer].x(), offsets[answer].x());
            QVERIFY(offsets[answer].x() >= (answer == 0 ? 0 : offsets[answer - 1].x()));
        }
        QCOMPARE(Figures(graph), "Answers: 5\n" + FiguresLine("Offset", offsets) + "\n" +
                                     FiguresLine("Round-trip delay", delays));

        d.Click(IDC_CLEAR);
        QTRY_COMPARE(series[0]->count(), 0);
        QCOMPARE(series[1]->count(), 0);
        QVERIFY(Figures(graph).startsWith("Answers: 0\n"));

        // The next Query starts a run of its own.
        d.StartRun(kServer, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(series[0]->count(), 1, kRunTimeoutMs);
        QVERIFY(Figures(graph).startsWith("Answers: 1\n"));
    }

    void keepsEveryPointOfALongRunWhileClosed() {
        DialogDriver d;
        d.StartRun(kServer, "100", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("100"), kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), kMaxLogLines);
        QWidget* graph = OpenGraph(d);
        QCOMPARE(Series(graph)[0]->count(), 100);
        QVERIFY(Figures(graph).startsWith("Answers: 100\n"));
    }

private:
    ChronydServer m_chronyd{kServer, 123};  ///< for as long as the test object lives
};

int RunGraphTests(int argc, char** argv) {
    GraphTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "graph_test.moc"
