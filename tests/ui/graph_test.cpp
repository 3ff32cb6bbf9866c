// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of a run against a real NTP server (chronyd on 127.0.0.5, port 123): opened
// from the window menu beside the unchanged dialog, every answer of the current run with
// its figures, emptied by Clear and started over by Query. Then three servers side by
// side: a second chronyd on 127.0.0.8 and a server of the test's own on 127.0.0.9 whose
// clock runs 50 ms ahead, each with series and a row of figures of its own.
#include <QSet>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "DialogDriver.h"
#include "UiTests.h"
#include "support/Chronyd.h"
#include "support/ShiftedNtpServer.h"
#include "ui/Resource.h"

namespace {

constexpr const char* kServer = "127.0.0.5";
constexpr const char* kSecondServer = "127.0.0.8";
constexpr const char* kServerAhead = "127.0.0.9";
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

/// The texts of the table's row `row`, column by column.
QStringList Row(const QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) texts << table->item(row, column)->text();
    return texts;
}

/// The mean of the y values of `points`, as the table shows it.
QString Mean(const QList<QPointF>& points) {
    double sum = 0;
    for (const QPointF& p : points) sum += p.y();
    return QString::number(sum / points.size(), 'f', 3);
}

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
        QCOMPARE(entries, (QStringList{"&Close", "&Graph...", "All a&ddresses", "", "&About Horalith..."}));
        // Each item has a letter of its own, so pressing it picks that item.
        QSet<QChar> letters;
        for (const QString& entry : entries) {
            const int at = entry.indexOf(QLatin1Char('&'));
            if (at < 0) continue;
            const QChar letter = entry.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(entry));
            letters.insert(letter);
        }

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

    void showsEachOfThreeServersApartAndMarksTheOneAhead() {
        QVERIFY2(m_second.Running(), m_second.error.c_str());
        QVERIFY2(m_ahead.Running(), m_ahead.Error().c_str());
        DialogDriver d;
        QWidget* graph = OpenGraph(d);
        auto* table = graph->findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QVERIFY(!table->isVisible());
        d.StartRun(QString("%1 %2,%3").arg(kServer, kSecondServer, kServerAhead), "10", "200");
        // Ten ticks, each with a request to every server.
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_SENT), QString("30"));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("30"), kRunTimeoutMs);

        // Two series per server, named by it, in one colour per server.
        const QStringList servers = {kServer, kSecondServer, kServerAhead};
        QList<QLineSeries*> series;
        QTRY_VERIFY((series = Series(graph)).size() == 6 && series[4]->count() == 10);
        for (int server = 0; server < 3; ++server) {
            QLineSeries* offsets = series[2 * server];
            QLineSeries* delays = series[2 * server + 1];
            QCOMPARE(offsets->name(), servers[server] + " offset");
            QCOMPARE(delays->name(), servers[server] + " delay");
            QCOMPARE(offsets->count(), 10);
            QCOMPARE(delays->count(), 10);
            QCOMPARE(delays->pen().color(), offsets->pen().color());
            if (server > 0) QVERIFY(offsets->pen().color() != series[0]->pen().color());
        }
        // Each offset lies within half its round trip of 50 ms, and a millisecond or two more
        // for the whole milliseconds of our timestamps.
        for (int answer = 0; answer < 10; ++answer) {
            const double offset = series[4]->at(answer).y();
            const double delay = series[5]->at(answer).y();
            QVERIFY2(std::abs(offset - 50) <= delay / 2 + 2, qPrintable(QString("%1 %2").arg(offset).arg(delay)));
        }

        // A row per server below, the one ahead marked; the run's single line of figures gives way.
        QVERIFY(table->isVisible());
        QVERIFY(!graph->findChild<QLabel*>()->isVisible());
        QCOMPARE(table->rowCount(), 3);
        QTRY_COMPARE(Row(table, 0)[1], QString("10"));
        for (int server = 0; server < 3; ++server) {
            const QStringList row = Row(table, server);
            QCOMPARE(row.mid(0, 3), (QStringList{servers[server], "10", "0 (0 %)"}));
            QCOMPARE(row[4], Mean(series[2 * server]->points()));
            QCOMPARE(row[8], Mean(series[2 * server + 1]->points()));
            QCOMPARE(row.last(), QString(server == 2 ? "disagrees" : ""));
            QCOMPARE(table->item(server, 0)->font().bold(), server == 2);
        }

        // Clear goes back to the graph of one run, which the next Query of one server shows as ever.
        d.Click(IDC_CLEAR);
        QTRY_VERIFY(!table->isVisible());
        QCOMPARE(Series(graph).size(), 2);
        d.StartRun(kServer, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(Series(graph)[0]->count(), 1, kRunTimeoutMs);
        QCOMPARE(Series(graph)[0]->name(), QString("Offset"));
        QVERIFY(graph->findChild<QLabel*>()->isVisible());
        QVERIFY(Figures(graph).startsWith("Answers: 1\n"));
    }

    void allAddressesInTheWindowMenuMakesANameEachOfItsServers() {
        DialogDriver d;
        d.resolver.AddAddress("pool.test", kServer);
        d.resolver.AddAddress("pool.test", kSecondServer);
        QAction* all = FindAction(d.dlg.GetSystemMenu(), "All a&ddresses");
        QVERIFY(all != nullptr);
        QVERIFY(all->isCheckable());
        QVERIFY(!all->isChecked());

        d.StartRun("pool.test", "2", "0");
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_SENT), QString("2"));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("2"), kRunTimeoutMs);

        all->trigger();
        QVERIFY(all->isChecked());
        d.Click(IDC_CLEAR);
        QWidget* graph = OpenGraph(d);
        d.StartRun("pool.test", "2", "0");
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_SENT), QString("4"));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("4"), kRunTimeoutMs);
        auto* table = graph->findChild<QTableWidget*>();
        QTRY_COMPARE(table->rowCount(), 2);
        QTRY_COMPARE(Row(table, 1).mid(0, 3),
                     (QStringList{QString("pool.test (%1)").arg(kSecondServer), "2", "0 (0 %)"}));
        QCOMPARE(Row(table, 0)[0], QString("pool.test (%1)").arg(kServer));
    }

private:
    ChronydServer m_chronyd{kServer, 123};  ///< for as long as the test object lives
    ChronydServer m_second{kSecondServer, 123};
    ShiftedNtpServer m_ahead{kServerAhead, 123, std::chrono::milliseconds(50)};
};

int RunGraphTests(int argc, char** argv) {
    GraphTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "graph_test.moc"
