// SPDX-License-Identifier: GPL-3.0-or-later
// Query runs against a real NTP server (chronyd on 127.0.0.5, port 123): requests,
// counters and log, Clear, the elapsed time and the validation message during a run.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <memory>

#include "DialogDriver.h"
#include "FakeMonotonicClock.h"
#include "ModalWatcher.h"
#include "UiTests.h"
#include "record/Recorder.h"
#include "support/ChildProcess.h"
#include "support/Chronyd.h"
#include "support/FakeClock.h"
#include "support/RecordCheck.h"
#include "support/UdpPeer.h"
#include "ui/Resource.h"

namespace {

// Text that is not a number reads as 0 here, so a check against 0 also passes on an empty field;
// where that matters, the tests compare the text itself.
int Number(const DialogDriver& d, int id) { return d.Text(id).toInt(); }

}  // namespace

// The query tests build their own DialogDriver, so counters, log and timer start fresh, while the
// server in m_chronyd is shared. Ticks and replies arrive only while the event loop runs, which
// the QTRY_ macros do while they wait. A plain QCOMPARE right after a click therefore sees the
// state before any later tick.
class QueryRunTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this first and skips the other tests if it fails, so a server that did not
    // start gives one clear error instead of a timeout in each run.
    void initTestCase() { QVERIFY2(m_chronyd.Running(), m_chronyd.error.c_str()); }

    void runSendsExactlyRepeatRequests_data() {
        QTest::addColumn<int>("repeat");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("8") << 8;
    }

    void runSendsExactlyRepeatRequests() {
        QFETCH(int, repeat);
        DialogDriver d;
        // The opening of the dialog already writes lines to the log. They are kept here so that
        // the run's own lines can be counted from their end and the old ones checked as unchanged.
        const QStringList setup = d.LogLines();
        d.StartRun(kChronydAddress, QString::number(repeat), "0");
        // Query itself sends nothing: the first request goes one delay later.
        QCOMPARE(Number(d, IDC_SENT), 0);
        QVERIFY(d.dlg.IsTimerRunning());

        // The timer may stop before the last reply is in, so Sent is checked at once while
        // Received and the log get waits of their own.
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_REPEAT), QString("1"));
        QCOMPARE(Number(d, IDC_SENT), repeat);
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), repeat, kRunTimeoutMs);
        // One answer takes seven log lines: a repeat of 3 adds 21, and the third report starts 14
        // lines after the setup lines.
        QTRY_COMPARE(d.LogCount(), setup.size() + 7 * repeat);

        const QStringList lines = d.LogLines();
        QCOMPARE(lines.mid(0, setup.size()), setup);
        for (int report = 0; report < repeat; ++report) {
            const QString first = lines[setup.size() + 7 * report];
            QVERIFY2(first.startsWith("Msg ") && first.contains(kChronydAddress) && first.contains("server"),
                     qPrintable(first));
        }
        QCOMPARE(d.ServerList(), QStringList{kChronydAddress});

        // Each Query needs the count typed again; the next run starts from 1.
        d.Click(IDC_QUERY);
        // Repeat reads 1 after a finished run, so a click without typing sends one more request.
        // Sent is not reset by Query: after a run of 3 it shows 4.
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(Number(d, IDC_SENT), repeat + 1);
    }

    void aRunOverIPv6ShowsTheServerByItsAddress_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("bare") << "::1";
        QTest::newRow("in brackets") << "[::1]";
        QTest::newRow("a name with an IPv6 address") << "ntp6.test";
    }

    void aRunOverIPv6ShowsTheServerByItsAddress() {
        QFETCH(QString, server);
        // This second server can share port 123 with m_chronyd because it has another address. It
        // lives for one data row only.
        ChronydServer chronyd6("::1", 123);
        QVERIFY2(chronyd6.Running(), chronyd6.error.c_str());
        DialogDriver d;
        d.resolver.AddAddress("ntp6.test", "::1");
        d.StartRun(server, "3", "100");
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 3, kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), d.setupLines + 7 * 3);
        const QStringList lines = d.LogLines().mid(d.setupLines);
        for (int report = 0; report < 3; ++report) {
            const QString first = lines[7 * report];
            // The spaces around ::1 matter: they make the check fail if the log shows the brackets
            // or the name that was typed.
            QVERIFY2(first.startsWith("Msg ") && first.contains(" ::1 Mode: 4(server) "), qPrintable(first));
            double offset = 0, delay = 0;
            // The seventh line of a report holds both values, for the second report at index 13. A
            // result of 2 from sscanf means that both numbers were read.
            QVERIFY2(std::sscanf(lines[7 * report + 6].toLatin1().constData(), "Offset=%lf,Roundtrip delay=%lf",
                                 &offset, &delay) == 2,
                     qPrintable(lines[7 * report + 6]));
            // Client and server run on the same machine, so the offset must be close to zero. The
            // lower bound for the delay allows a result slightly below zero.
            QVERIFY(std::abs(offset) < 0.01);
            QVERIFY(delay > -0.005 && delay < 0.5);
        }
    }

    // Sent counts the ticks that tried to send, not the datagrams that left: with no address found
    // it still reaches 2, and each attempt logs one line.
    void sentCountsAttemptsToAnUnknownName() {
        DialogDriver d;
        d.StartRun("nowhere.test", "2", "0");
        QTRY_VERIFY(!d.dlg.IsTimerRunning());
        QCOMPARE(Number(d, IDC_SENT), 2);
        QCOMPARE(Number(d, IDC_RECEIVED), 0);
        QTRY_COMPARE(d.LogLines().mid(d.setupLines), (QStringList{"Couldn't determine address", "Couldn't determine address"}));
    }

    void aSilentResolverNeitherFreezesTheWindowNorStretchesTheRun() {
        DialogDriver d;
        d.resolver.SetSilent(true);
        QElapsedTimer clock;
        // The clock starts before StartRun so that time spent blocked inside the call counts too.
        // With a delay of 1000 the ticks come at about 1 and 2 seconds and the last request gives
        // up at about 3, well under the limit of 5.
        clock.start();
        d.StartRun("silent.test", "2", "1000");
        // Each tick's request gives up one delay after its tick; the window answers meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(d.LogLines().mid(d.setupLines),
                                  (QStringList{"Couldn't determine address", "Couldn't determine address"}), 5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Number(d, IDC_SENT), 2);

        // Clear during a run acts at once, and the request waiting for its name is dropped.
        d.StartRun("silent.test", "5", "300");
        // Sent goes on from the first run's 2, so 3 means that the new run's first tick has passed
        // and its request is now waiting for the name.
        QTRY_COMPARE(Number(d, IDC_SENT), 3);
        clock.restart();
        d.Click(IDC_CLEAR);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(!d.dlg.IsTimerRunning());
        // The wait is five times the delay of 300, long enough for the dropped request to have
        // given up and logged a line if it were still alive.
        QTest::qWait(1500);
        QCOMPARE(d.LogCount(), 0);
    }

    void clearStopsARunMidway() {
        FakeMonotonicClock monotonic;
        DialogDriver d(monotonic);
        // Requests to a name that does not resolve keep the run going without answers, so
        // the counts come only from the three broadcasts below.
        d.StartRun("nowhere.test", "1000", "0");
        // The clock moves only by hand, so the run is exactly one second old when the broadcasts
        // arrive: Elapsed shows 1 and three packets give a rate of 3.
        monotonic.now += 1000;
        UdpPeer peer("127.0.0.6");
        for (int i = 0; i < 3; ++i) QVERIFY(peer.SendTo(NtpBroadcast(), "127.0.0.1", kTestPort));
        QTRY_COMPARE(d.Text(IDC_RECEIVED), QString("3"));
        QTRY_VERIFY(Number(d, IDC_SENT) > 0);
        // The run is still sending, so these values are read right before the click, with no wait
        // in between that would let another tick change them.
        const int sent = Number(d, IDC_SENT);
        const QString elapsed = d.Text(IDC_ELAPSED);
        const QString rate = d.Text(IDC_RECVPERSEC);
        QCOMPARE(elapsed, QString("1"));
        QCOMPARE(rate, QString("3"));

        d.Click(IDC_CLEAR);
        QVERIFY(!d.dlg.IsTimerRunning());
        QCOMPARE(d.LogCount(), 0);
        QCOMPARE(d.Text(IDC_SENT), QString("0"));
        QCOMPARE(d.Text(IDC_RECEIVED), QString("0"));
        // Repeat counts down as requests go out, and Clear leaves the remainder: after 5 sent it
        // shows 995. Elapsed and the rate also stay, while Sent, Received and the log are emptied.
        QCOMPARE(d.Text(IDC_REPEAT), QString::number(1000 - sent));
        QCOMPARE(d.Text(IDC_ELAPSED), elapsed);
        QCOMPARE(d.Text(IDC_RECVPERSEC), rate);
    }

    void clearAfterTheLastRequestLeavesARepeatOfOne() {
        DialogDriver d;
        d.StartRun(kChronydAddress, "2", "400");
        // Repeat falls to 0 with the second request, and the timer stops only one tick later. The
        // delay of 400 keeps that state long enough for the polling to catch it.
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_REPEAT), QString("0"), kRunTimeoutMs);
        QVERIFY(d.dlg.IsTimerRunning());  // the tick that ends the run is still to come
        d.Click(IDC_CLEAR);
        QVERIFY(!d.dlg.IsTimerRunning());
        // Query refuses a Repeat of 0, so Clear has to put back 1 for the next click to start a
        // run without a message.
        QCOMPARE(d.Text(IDC_REPEAT), QString("1"));

        ModalWatcher watcher;
        d.Click(IDC_QUERY);
        QVERIFY(watcher.texts.isEmpty());
        QVERIFY(d.dlg.IsTimerRunning());
        d.Click(IDOK);
        QVERIFY(watcher.texts.isEmpty());
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(d.dlg.result(), IDOK);
    }

    void elapsedTimeIgnoresTheWallClock() {
        // Both clocks are declared before the driver so that they outlive it; changes made to them
        // later must reach the dialog.
        FakeClock wall(2030, 6, 1, 12, 0, 0, 0);
        FakeMonotonicClock monotonic;
        DialogDriver d(monotonic, wall);
        d.StartRun(kChronydAddress, "3", "0");
        // Two seconds pass while the wall clock is set back by a day.
        monotonic.now += 2500;
        wall.Set(2030, 5, 31, 12, 0, 2, 500);
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 3, kRunTimeoutMs);
        // Fractions are dropped: 2500 ms shows as 2, and three replies in that time show as a rate
        // of 1.
        QCOMPARE(d.Text(IDC_ELAPSED), QString("2"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("1"));

        // A reply within the same second as a new Query keeps the rate it had.
        d.StartRun(kChronydAddress, "1", "0");
        // Received goes on from 3 to 4, but the new Query restarts the elapsed time at 0, which
        // gives no seconds to divide by.
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 4, kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_ELAPSED), QString("0"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("1"));
    }

    void elapsedTimeBeforeTheFirstQueryCountsFromTheOpening() {
        FakeMonotonicClock monotonic;
        DialogDriver d(monotonic);
        monotonic.now += 4200;
        // A refused Query takes no start time.
        d.Type(IDC_REPEAT, "0");
        {
            // The inner block ends the watcher once the one expected message has been seen.
            ModalWatcher watcher;
            d.Click(IDC_QUERY);
            QCOMPARE(watcher.texts.size(), 1);
        }
        UdpPeer peer("127.0.0.6");
        QVERIFY2(peer.Bound(), peer.error.c_str());
        QVERIFY(peer.SendTo(NtpBroadcast(), "127.0.0.1", kTestPort));
        QTRY_COMPARE(Number(d, IDC_RECEIVED), 1);
        // The 4200 ms since the opening show as 4; had the refused Query set a start time, this
        // would be 0. One packet in 4 seconds gives a rate of 0.
        QCOMPARE(d.Text(IDC_ELAPSED), QString("4"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("0"));
        QVERIFY(d.LogLines()[d.setupLines].contains("broadcast"));
    }

    void aRefusedQueryLeavesTheRunGoingUnderItsMessage() {
        DialogDriver d;
        // At a tick every 10 ms, 100000 requests last far longer than the test, so the run cannot
        // end by itself while the message is open.
        d.StartRun(kChronydAddress, "100000", "0");
        QTRY_VERIFY_WITH_TIMEOUT(Number(d, IDC_RECEIVED) >= 1, kRunTimeoutMs);
        // A typed delay of 0 still gives a timer period of 10 ms.
        const int interval = 10;

        d.TypeServer("other.test");
        // One above the highest accepted value, so Query is refused although the new server name
        // has been typed as well.
        d.Type(IDC_DELAY, "60001");
        int sentAtOpen = -1;
        int receivedAtOpen = -1;
        bool progressed = false;
        // The click on Query returns only when the message closes, so the checks have to run from
        // this callback, which is called repeatedly while the box is open. The first call stores
        // the counters, marked by -1, and Enter is pressed only once both have grown.
        ModalWatcher watcher([&](QWidget* box) {
            if (sentAtOpen < 0) {
                sentAtOpen = Number(d, IDC_SENT);
                receivedAtOpen = Number(d, IDC_RECEIVED);
            }
            progressed = Number(d, IDC_SENT) > sentAtOpen && Number(d, IDC_RECEIVED) > receivedAtOpen;
            if (progressed) PressEnter(box);
        });
        d.Click(IDC_QUERY);
        QCOMPARE(watcher.texts, QStringList{"Please enter an integer between 0 and 60000."});
        QVERIFY2(progressed, "requests and replies should go on under the message");

        // Nothing of the refused Query took effect: same server, same period, same run.
        QCOMPARE(d.ServerList(), QStringList{kChronydAddress});
        QVERIFY(d.dlg.IsTimerRunning());
        QCOMPARE(d.dlg.findChild<QTimer*>()->interval(), interval);
        const int received = Number(d, IDC_RECEIVED);
        QTRY_VERIFY_WITH_TIMEOUT(Number(d, IDC_RECEIVED) > received, kRunTimeoutMs);
        d.Click(IDC_CLEAR);
    }

    void recordsWhatTheLogShows() {
        ScopedTimeZone utc("UTC0");
        TempDir dir;
        std::string error;
        // The recorder is declared before the driver, which gets only a plain pointer to it, so
        // that it is destroyed after the dialog.
        const std::unique_ptr<Recorder> record = Recorder::Open(dir.path() + "/record.jsonl", error);
        QVERIFY2(record != nullptr, error.c_str());
        DialogDriver d(SteadyClock(), MachineClock(), record.get());
        d.StartRun(kChronydAddress, "2", "0");
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 2, kRunTimeoutMs);
        UdpPeer peer("127.0.0.6");
        QVERIFY(peer.SendTo(Datagram(3, 0), "127.0.0.1", kTestPort));
        // Each of the two answers takes seven lines and the datagram that is not NTP takes one, 15
        // in all.
        QTRY_COMPARE(d.LogCount(), d.setupLines + 2 * 7 + 1);

        const QStringList lines = d.LogLines().mid(d.setupLines);
        // The recorder is still open here, so a record must have reached the file by the time its
        // log lines show.
        const QStringList records =
            QString::fromStdString(ReadFile(dir.path() + "/record.jsonl")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 3);
        for (int answer = 0; answer < 2; ++answer) {
            std::vector<std::string> report;
            for (const QString& line : lines.mid(7 * answer, 7)) report.push_back(line.toStdString());
            // An empty string means that the record and the seven log lines agree; otherwise the
            // text appears in the failure output.
            QCOMPARE(RecordDisagreement(records[answer].toStdString(), report), std::string());
        }
        QCOMPARE(lines.last(), QString("Non NTP data received"));
        QCOMPARE(QJsonDocument::fromJson(records[2].toUtf8()).object().value("kind").toString(), QString("non-ntp"));
    }

private:
    ChronydServer m_chronyd{kChronydAddress, 123};  ///< for as long as the test object lives
};

// Returns qExec's result, which is 0 when all tests pass and which main adds to its sum. The test
// object is local, so its server goes away before the next group runs.
int RunQueryRunTests(int argc, char** argv) {
    QueryRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "query_run_test.moc"
