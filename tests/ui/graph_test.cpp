// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of a run against a real NTP server (chronyd on 127.0.0.5, port 123): opened
// from the window menu beside the unchanged dialog, every answer of the current run with
// its figures, emptied by Clear and started over by Query. Then three servers side by
// side: a second chronyd on 127.0.0.8 and a server of the test's own on 127.0.0.9 whose
// clock runs 50 ms ahead, each with series and a row of figures of its own. Last, three
// servers of the test's own at Delay 10 ms: the ticks keep their pace with the graph open
// while it takes in a flood of answers. Also the answers to a run's requests that come after
// the next Query: shown in the log, counted in neither the graph nor the figures.
#include <pthread.h>
#include <sched.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DialogDriver.h"
#include "UiTests.h"
#include "support/Chronyd.h"
#include "support/ShiftedNtpServer.h"
#include "support/UdpPeer.h"
#include "ui/PlotView.h"
#include "ui/Resource.h"

namespace {

constexpr const char* kSecondServer = "127.0.0.8";
constexpr const char* kServerAhead = "127.0.0.9";
/// The pace test: its servers, its ticks at Delay kPaceDelayMs, and the answers a flood
/// adds every 10 ms beside theirs, as a run of hours leaves in the graph.
constexpr const char* kPaceServers[] = {"127.0.0.10", "127.0.0.11", "127.0.0.12"};
constexpr int kPaceTicks = 500;
constexpr int kPaceDelayMs = 10;
constexpr int kFloodAnswers = 150;
/// Answers of the first server the graph takes in at least: half of what the flood sends it.
constexpr std::uint32_t kFloodTaken = kPaceTicks * kFloodAnswers / 3 / 2;
/// A sanitised build does several times the work for each tick by design: its run goes
/// through the same steps, but its pace is not judged.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/// Opens the graph from the dialog's window menu; the graph's window.
QWidget* OpenGraph(DialogDriver& d) {
    FindAction(d.dlg.GetSystemMenu(), "&Graph...")->trigger();
    for (QWidget* child : d.dlg.findChildren<QWidget*>())
        if (child->isWindow() && child->windowTitle() == "Horalith Graph") return child;
    return nullptr;
}

PlotView* View(QWidget* graph) { return graph->findChild<PlotView*>(); }

/// The figures of every value series `index` of the graph holds, as one column's.
SeriesColumns::Column Values(QWidget* graph, int index) {
    SeriesColumns::Column all{0, 0, 0, 0, 0};
    for (const SeriesColumns::Column& column : View(graph)->Series()[static_cast<std::size_t>(index)].Columns()) {
        if (column.Empty()) continue;
        all = all.Empty() ? column
                          : SeriesColumns::Column{all.first, column.last, std::min(all.min, column.min),
                                                  std::max(all.max, column.max), all.count + column.count};
    }
    return all;
}

std::uint32_t Count(QWidget* graph, int index) { return Values(graph, index).count; }

QStringList LegendLabels(QWidget* graph) {
    QStringList labels;
    for (const LegendEntry& entry : View(graph)->Legend()) labels << entry.label;
    return labels;
}

QString Figures(QWidget* graph) { return graph->findChild<QLabel*>()->text(); }

/// The texts of the table's row `row`, column by column.
QStringList Row(const QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) texts << table->item(row, column)->text();
    return texts;
}

/// The figure after `name` ("min", "max") in `line` ("Offset (ms): min a   mean b ...").
double FigureIn(const QString& line, const QString& name) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words[words.indexOf(name) + 1].toDouble();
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
        QCOMPARE(entries, (QStringList{"&Close", "&Graph...", "All a&ddresses", "&Fine timestamps", "&NTS", "",
                                       "&About Horalith..."}));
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
        QCOMPARE(Count(graph, 0), 0U);
        QVERIFY(Figures(graph).startsWith("Answers: 0\nOffset (ms): min -   mean -"));
        QCOMPARE(LegendLabels(graph), (QStringList{"Offset", "Round-trip delay"}));
        QCOMPARE(View(graph)->Legend()[1].style, Qt::DashLine);
        // On the screen, and beside the dialog rather than over it wherever the screen has room.
        const QRect screen = d.dlg.screen()->availableGeometry();
        QVERIFY(screen.contains(graph->frameGeometry()));
        if (screen.width() >= d.dlg.frameGeometry().width() + graph->frameGeometry().width())
            QVERIFY(!graph->frameGeometry().intersects(d.dlg.frameGeometry()));
        // Opening it again brings the same window back.
        QCOMPARE(OpenGraph(d), graph);
    }

    void showsEveryAnswerOfTheRunUntilClear() {
        DialogDriver d;
        QWidget* graph = OpenGraph(d);
        d.StartRun(kChronydAddress, "5", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("5"), kRunTimeoutMs);
        QTRY_COMPARE(Count(graph, 0), 5U);
        QCOMPARE(Count(graph, 1), 5U);
        QTRY_VERIFY(Figures(graph).startsWith("Answers: 5\n"));

        // Each answer's last report line lies within what the series hold, in ms, and the
        // figures below give the series' extremes.
        QTRY_COMPARE(d.LogCount(), d.setupLines + 5 * 7);
        const QStringList lines = d.LogLines().mid(d.setupLines);
        const SeriesColumns::Column offsets = Values(graph, 0);
        const SeriesColumns::Column delays = Values(graph, 1);
        for (int answer = 0; answer < 5; ++answer) {
            const QStringList figures = lines[7 * answer + 6].split(QRegularExpression("[=,]"));
            QCOMPARE(figures.size(), 4);
            const double offset = figures[1].toDouble() * 1000;
            const double delay = figures[3].toDouble() * 1000;
            QVERIFY2(offset >= offsets.min - 0.5 && offset <= offsets.max + 0.5, qPrintable(lines[7 * answer + 6]));
            QVERIFY2(delay >= delays.min - 0.05 && delay <= delays.max + 0.05, qPrintable(lines[7 * answer + 6]));
        }
        const QStringList shown = Figures(graph).split(QLatin1Char('\n'));
        QVERIFY(std::abs(FigureIn(shown[1], "min") - offsets.min) <= 0.001);
        QVERIFY(std::abs(FigureIn(shown[1], "max") - offsets.max) <= 0.001);
        QVERIFY(std::abs(FigureIn(shown[2], "min") - delays.min) <= 0.001);
        QVERIFY(std::abs(FigureIn(shown[2], "max") - delays.max) <= 0.001);
        QVERIFY(View(graph)->Low() <= std::min(offsets.min, delays.min));
        QVERIFY(View(graph)->High() >= std::max(offsets.max, delays.max));

        d.Click(IDC_CLEAR);
        // The plot may start over at its next repaint, before the figures' next refresh.
        QTRY_VERIFY(Figures(graph).startsWith("Answers: 0\n"));
        QCOMPARE(Count(graph, 0), 0U);
        QCOMPARE(Count(graph, 1), 0U);

        // The next Query starts a run of its own.
        d.StartRun(kChronydAddress, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(Count(graph, 0), 1U, kRunTimeoutMs);
        QTRY_VERIFY(Figures(graph).startsWith("Answers: 1\n"));
    }

    void keepsEveryAnswerOfALongRunWhileClosed() {
        DialogDriver d;
        d.StartRun(kChronydAddress, "100", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("100"), kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), kMaxLogLines);
        QWidget* graph = OpenGraph(d);
        QCOMPARE(Count(graph, 0), 100U);
        QCOMPARE(Count(graph, 1), 100U);
        QVERIFY(Figures(graph).startsWith("Answers: 100\n"));
    }

    void aLateAnswerToTheLastRunIsShownButIsNoAnswerOfTheNext() {
        // Two servers of the test's own that answer when the test says, the first run's
        // answers an hour ahead, so that any of them taken into the next run shows.
        const std::vector<std::string> addresses = {"127.0.0.14", "127.0.0.15"};
        std::vector<std::unique_ptr<UdpPeer>> servers;
        for (const std::string& address : addresses) {
            servers.push_back(std::make_unique<UdpPeer>(address, 123));
            QVERIFY2(servers.back()->Bound(), servers.back()->error.c_str());
        }
        DialogDriver d;
        QWidget* graph = OpenGraph(d);
        auto* table = graph->findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        auto requests = [&servers] {
            std::vector<Datagram> taken(servers.size());
            for (std::size_t server = 0; server < servers.size(); ++server)
                if (!QTest::qWaitFor([&] { return servers[server]->Receive(taken[server]); }, kRunTimeoutMs))
                    taken[server].clear();
            return taken;
        };
        auto answer = [&servers](const std::vector<Datagram>& taken, std::chrono::milliseconds shift) {
            for (std::size_t server = 0; server < servers.size(); ++server)
                if (!servers[server]->SendTo(NtpAnswer(taken[server], taken[server].data() + 40, shift), "127.0.0.1",
                                             kTestPort))
                    return false;
            return true;
        };

        d.StartRun(QString::fromStdString(addresses[0] + " " + addresses[1]), "1", "100");
        const std::vector<Datagram> first = requests();
        QVERIFY(!first[0].empty() && !first[1].empty());
        QTRY_VERIFY(!d.dlg.IsTimerRunning());
        // Query again before the first run's answers come.
        d.Click(IDC_QUERY);
        const std::vector<Datagram> second = requests();
        QVERIFY(!second[0].empty() && !second[1].empty());
        QVERIFY(answer(first, std::chrono::hours(1)));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("2"), kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), d.setupLines + 2 * 7);
        for (int report = 0; report < 2; ++report)
            QVERIFY2(d.LogLine(d.setupLines + 7 * report).contains("Mode: 4(server)"),
                     qPrintable(d.LogLine(d.setupLines + 7 * report)));
        QVERIFY(answer(second, std::chrono::milliseconds(0)));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("4"), kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), d.setupLines + 4 * 7);

        // Each server's series holds its one answer of this run, near the machine's clock.
        QTRY_VERIFY_WITH_TIMEOUT(Count(graph, 0) == 1 && Count(graph, 2) == 1, kRunTimeoutMs);
        for (int series : {0, 2})
            QVERIFY2(std::abs(Values(graph, series).max) < 1000, qPrintable(QString::number(series)));
        QCOMPARE(d.Text(IDC_SENT), QString("4"));
        for (int server = 0; server < 2; ++server) {
            QCOMPARE(Row(table, server)[1], QString("1"));
            QVERIFY2(std::abs(Row(table, server)[5].toDouble()) < 1000, qPrintable(Row(table, server).join(' ')));
        }
    }

    void showsEachOfThreeServersApartAndMarksTheOneAhead() {
        QVERIFY2(m_second.Running(), m_second.error.c_str());
        QVERIFY2(m_ahead.Running(), m_ahead.Error().c_str());
        DialogDriver d;
        QWidget* graph = OpenGraph(d);
        auto* table = graph->findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QVERIFY(!table->isVisible());
        d.StartRun(QString("%1 %2,%3").arg(kChronydAddress, kSecondServer, kServerAhead), "10", "200");
        // Ten ticks, each with a request to every server.
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_SENT), QString("30"));
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("30"), kRunTimeoutMs);

        // Two series per server; the legend names each server once, in a colour of its own,
        // and says once which line is the offset and which the delay.
        const QStringList servers = {kChronydAddress, kSecondServer, kServerAhead};
        QTRY_VERIFY(View(graph)->Series().size() == 6 && Count(graph, 4) == 10);
        QCOMPARE(LegendLabels(graph), servers + QStringList({"offset", "round-trip delay"}));
        const std::vector<LegendEntry>& legend = View(graph)->Legend();
        for (int server = 0; server < 3; ++server) {
            QCOMPARE(Count(graph, 2 * server), 10U);
            QCOMPARE(Count(graph, 2 * server + 1), 10U);
            QCOMPARE(legend[static_cast<std::size_t>(server)].shown, servers[server]);
            if (server > 0) QVERIFY(legend[static_cast<std::size_t>(server)].colour != legend[0].colour);
        }
        QCOMPARE(legend[3].style, Qt::SolidLine);
        QCOMPARE(legend[4].style, Qt::DashLine);
        // Pointing at a server's entry shows its whole label.
        const QPoint entry = legend[2].rect.center();
        QHelpEvent help(QEvent::ToolTip, entry, View(graph)->mapToGlobal(entry));
        QApplication::sendEvent(View(graph), &help);
        QTRY_COMPARE(QToolTip::text(), servers[2]);
        // Each offset lies within half its round trip of 50 ms, and a millisecond or two more
        // for the whole milliseconds of our timestamps.
        const SeriesColumns::Column ahead = Values(graph, 4);
        const double delay = Values(graph, 5).max;
        QVERIFY2(ahead.min >= 50 - delay / 2 - 2 && ahead.max <= 50 + delay / 2 + 2,
                 qPrintable(QString("%1 %2 %3").arg(ahead.min).arg(ahead.max).arg(delay)));

        // A row per server below, the one ahead marked; the run's single line of figures gives
        // way. Every heading of a figure says its unit.
        QVERIFY(table->isVisible());
        QVERIFY(!graph->findChild<QLabel*>()->isVisible());
        QCOMPARE(table->rowCount(), 3);
        for (int column = 3; column < 11; ++column)
            QVERIFY(table->horizontalHeaderItem(column)->text().endsWith("(ms)"));
        QTRY_COMPARE(Row(table, 0)[1], QString("10"));
        for (int server = 0; server < 3; ++server) {
            const QStringList row = Row(table, server);
            QCOMPARE(row.mid(0, 3), (QStringList{servers[server], "10", "0 (0 %)"}));
            QVERIFY(std::abs(row[3].toDouble() - Values(graph, 2 * server).min) <= 0.001);
            QVERIFY(std::abs(row[9].toDouble() - Values(graph, 2 * server + 1).max) <= 0.001);
            QCOMPARE(row.last(), QString(server == 2 ? "disagrees" : ""));
            QCOMPARE(table->item(server, 0)->font().bold(), server == 2);
        }

        // Clear goes back to the graph of one run, which the next Query of one server shows as ever.
        d.Click(IDC_CLEAR);
        QTRY_VERIFY(!table->isVisible());
        QCOMPARE(View(graph)->Series().size(), std::size_t(2));
        d.StartRun(kChronydAddress, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(Count(graph, 0), 1U, kRunTimeoutMs);
        QCOMPARE(LegendLabels(graph)[0], QString("Offset"));
        QTRY_VERIFY(Figures(graph).startsWith("Answers: 1\n"));
        QVERIFY(graph->findChild<QLabel*>()->isVisible());
    }

    void allAddressesInTheWindowMenuMakesANameEachOfItsServers() {
        DialogDriver d;
        d.resolver.AddAddress("pool.test", kChronydAddress);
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
        QCOMPARE(Row(table, 0)[0], QString("pool.test (%1)").arg(kChronydAddress));
    }

    void fineTimestampsInTheWindowMenuShowTheNextAnswersToTheMicrosecond() {
        DialogDriver d;
        QAction* fine = FindAction(d.dlg.GetSystemMenu(), "&Fine timestamps");
        QVERIFY(fine != nullptr);
        QVERIFY(fine->isCheckable());
        QVERIFY(!fine->isChecked());
        const QRegularExpression coarse(R"(^Offset=-?\d+\.\d{3},Roundtrip delay=-?\d+\.\d{4}$)");
        const QRegularExpression fineLine(R"(^Offset=-?\d+\.\d{6},Roundtrip delay=\d+\.\d{6}$)");

        d.StartRun(kChronydAddress, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("1"), kRunTimeoutMs);
        QTRY_VERIFY(coarse.match(d.LogLines().last()).hasMatch());

        fine->trigger();
        QVERIFY(fine->isChecked());
        d.StartRun(kChronydAddress, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("2"), kRunTimeoutMs);
        QTRY_VERIFY2(fineLine.match(d.LogLines().last()).hasMatch(), qPrintable(d.LogLines().last()));
        // Against a server on this machine's own clock: well inside the millisecond floor.
        const double offset = d.LogLines().last().section('=', 1, 1).section(',', 0, 0).toDouble();
        QVERIFY2(std::abs(offset) < 0.0005, qPrintable(d.LogLines().last()));
    }

    void ticksKeepTheirPaceWithTheGraphOpen() {
        std::vector<std::unique_ptr<ShiftedNtpServer>> servers;
        for (const char* address : kPaceServers) {
            servers.push_back(std::make_unique<ShiftedNtpServer>(address, 123, std::chrono::milliseconds(0)));
            QVERIFY2(servers.back()->Running(), servers.back()->Error().c_str());
        }
        const qint64 asked = static_cast<qint64>(kPaceTicks) * kPaceDelayMs;
        const auto onPace = [asked](qint64 lastTick) { return lastTick >= 0 && std::abs(lastTick - asked) <= asked / 50; };
        std::uint32_t taken = 0;
        qint64 lastTick = PacedRun(true, &taken);
        // The graph took in the flood and the servers' answers alike.
        QVERIFY2(taken >= kFloodTaken, qPrintable(QString("%1 answers of the first server").arg(taken)));
        if (kSanitized || onPace(lastTick)) return;
        // A machine too busy to keep the pace without the graph cannot tell whether the
        // graph keeps it; one that can gets a second run with the graph, which must.
        const qint64 without = PacedRun(false);
        if (!onPace(without))
            QSKIP(qPrintable(QString("the machine is too busy to judge: %1 ms with the graph, %2 ms without it")
                                 .arg(lastTick)
                                 .arg(without)));
        lastTick = PacedRun(true);
        QVERIFY2(onPace(lastTick), qPrintable(QString("%1 ms for %2 ticks of %3 ms, %4 ms without the graph")
                                                  .arg(lastTick)
                                                  .arg(kPaceTicks)
                                                  .arg(kPaceDelayMs)
                                                  .arg(without)));
    }

private:
    /// Runs kPaceTicks ticks at kPaceDelayMs to the pace servers in a new dialog, with the
    /// graph open and a flood of answers or without either; when the last tick came, ms
    /// after Query, or -1 when the run did not end. `taken`: the answers of the first server
    /// the graph took in.
    static qint64 PacedRun(bool withGraph, std::uint32_t* taken = nullptr) {
        DialogDriver d;
        QWidget* graph = withGraph ? OpenGraph(d) : nullptr;
        d.TypeServer(QString("%1 %2 %3").arg(kPaceServers[0], kPaceServers[1], kPaceServers[2]));
        d.Type(IDC_REPEAT, QString::number(kPaceTicks));
        d.Type(IDC_DELAY, QString::number(kPaceDelayMs));

        // Beside the servers' own answers, a flood of answers to the run's requests from the
        // report's side, so the graph takes in tens of thousands while the ticks go on.
        std::atomic<bool> stop{false};
        std::thread flood([&d, &stop, withGraph] {
            ReportedMessage answer;
            answer.header.li_vn_mode = static_cast<std::uint8_t>((3 << 3) | kModeServer);
            answer.request.run = 1;  // the dialog's first run
            for (unsigned round = 0; withGraph && !stop; ++round) {
                for (int i = 0; i < kFloodAnswers; ++i) {
                    answer.request.server = i % 3;
                    answer.figures = OffsetAndDelay{0.001 * (i % 3) + 0.0001 * (round % 7), 0.002 + 0.0001 * (i % 5)};
                    d.dlg.MessageReceived(answer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });

        // The window's thread takes a CPU as soon as it wakes, whatever else the machine
        // runs (tests run as root), so a late tick is the program's own doing rather than
        // the scheduler's; the other threads, the flood's too, share the machine as ever.
        const sched_param realTime{1};
        const bool ownCpu = pthread_setschedparam(pthread_self(), SCHED_RR, &realTime) == 0;
        if (!ownCpu) qWarning("the window's thread shares the CPUs with the whole machine: no real-time priority");

        // The Nth tick's requests are counted at once, so Sent tells when it came.
        QElapsedTimer clock;
        QEventLoop loop;
        qint64 lastTick = -1;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (d.Text(IDC_SENT) != QString::number(3 * kPaceTicks)) return;
            lastTick = clock.elapsed();
            loop.quit();
        });
        QTimer::singleShot(10 * kPaceTicks * kPaceDelayMs, &loop, &QEventLoop::quit);
        watch.start();
        clock.start();
        d.Click(IDC_QUERY);
        loop.exec();
        const sched_param normal{0};
        if (ownCpu) pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
        stop = true;
        flood.join();
        qInfo("%d ticks of %d ms %s: the last one after %lld ms", kPaceTicks, kPaceDelayMs,
              withGraph ? "with the graph open" : "without the graph", lastTick);
        if (graph != nullptr && taken != nullptr) {
            // The caller judges the count the wait ends with.
            static_cast<void>(QTest::qWaitFor([graph] { return Count(graph, 0) >= kFloodTaken; }, kRunTimeoutMs));
            *taken = Count(graph, 0);
        }
        return lastTick;
    }

    ChronydServer m_chronyd{kChronydAddress, 123};  ///< for as long as the test object lives
    ChronydServer m_second{kSecondServer, 123};
    ShiftedNtpServer m_ahead{kServerAhead, 123, std::chrono::milliseconds(50)};
};

int RunGraphTests(int argc, char** argv) {
    GraphTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "graph_test.moc"
