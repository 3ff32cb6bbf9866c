// Query runs against a real NTP server (chronyd on 127.0.0.5, port 123): requests,
// counters and log, Clear, the elapsed time and the validation message during a run.
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "DialogDriver.h"
#include "FakeMonotonicClock.h"
#include "ModalWatcher.h"
#include "UiTests.h"
#include "support/Chronyd.h"
#include "support/FakeClock.h"
#include "support/UdpPeer.h"
#include "ui/Resource.h"

namespace {

constexpr const char* kServer = "127.0.0.5";
constexpr int kRunTimeoutMs = 20000;

int Number(const DialogDriver& d, int id) { return d.Text(id).toInt(); }

/// Starts a run of `repeat` requests, `delay` ms apart, to `server`.
void StartRun(DialogDriver& d, const QString& server, const QString& repeat, const QString& delay) {
    d.TypeServer(server);
    d.Type(IDC_REPEAT, repeat);
    d.Type(IDC_DELAY, delay);
    d.Click(IDC_QUERY);
}

/// A 48-byte NTP broadcast (mode 5, version 3) with a transmit time set.
Datagram Broadcast() {
    Datagram packet(48, 0);
    packet[0] = 0x1D;
    packet[1] = 3;
    packet[40] = 0xE0;
    return packet;
}

}  // namespace

class QueryRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_chronyd = std::make_unique<ChronydServer>(kServer, 123);
        QVERIFY2(m_chronyd->Running(), m_chronyd->error.c_str());
    }

    void cleanupTestCase() { m_chronyd.reset(); }

    void runSendsExactlyRepeatRequests_data() {
        QTest::addColumn<int>("repeat");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("8") << 8;
    }

    void runSendsExactlyRepeatRequests() {
        QFETCH(int, repeat);
        DialogDriver d;
        const QStringList setup = d.LogLines();
        StartRun(d, kServer, QString::number(repeat), "0");
        // Query itself sends nothing: the first request goes one delay later.
        QCOMPARE(Number(d, IDC_SENT), 0);
        QVERIFY(d.dlg.IsTimerRunning());

        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_REPEAT), QString("1"));
        QCOMPARE(Number(d, IDC_SENT), repeat);
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), repeat, kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), setup.size() + 7 * repeat);

        const QStringList lines = d.LogLines();
        QCOMPARE(lines.mid(0, setup.size()), setup);
        for (int report = 0; report < repeat; ++report) {
            const QString first = lines[setup.size() + 7 * report];
            QVERIFY2(first.startsWith("Msg ") && first.contains(kServer) && first.contains("server"), qPrintable(first));
        }
        QCOMPARE(d.ServerList(), QStringList{kServer});

        // Each Query needs the count typed again; the next run starts from 1.
        d.Click(IDC_QUERY);
        QTRY_VERIFY_WITH_TIMEOUT(!d.dlg.IsTimerRunning(), kRunTimeoutMs);
        QCOMPARE(Number(d, IDC_SENT), repeat + 1);
    }

    void sentCountsAttemptsToAnUnknownName() {
        DialogDriver d;
        StartRun(d, "nowhere.test", "2", "0");
        QTRY_VERIFY(!d.dlg.IsTimerRunning());
        QCOMPARE(Number(d, IDC_SENT), 2);
        QCOMPARE(Number(d, IDC_RECEIVED), 0);
        QTRY_COMPARE(d.LogLines().mid(d.setupLines), (QStringList{"Couldn't determine address", "Couldn't determine address"}));
    }

    void aSilentResolverNeitherFreezesTheWindowNorStretchesTheRun() {
        DialogDriver d;
        d.resolver.SetSilent(true);
        QElapsedTimer clock;
        clock.start();
        StartRun(d, "silent.test", "2", "1000");
        // Each tick's request gives up one delay after its tick; the window answers meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(d.LogLines().mid(d.setupLines),
                                  (QStringList{"Couldn't determine address", "Couldn't determine address"}), 5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Number(d, IDC_SENT), 2);

        // Clear during a run acts at once, and the request waiting for its name is dropped.
        StartRun(d, "silent.test", "5", "300");
        QTRY_COMPARE(Number(d, IDC_SENT), 3);
        clock.restart();
        d.Click(IDC_CLEAR);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(!d.dlg.IsTimerRunning());
        QTest::qWait(1500);
        QCOMPARE(d.LogCount(), 0);
    }

    void clearStopsARunMidway() {
        FakeMonotonicClock monotonic;
        DialogDriver d;
        // Requests to a name that does not resolve keep the run going without answers, so
        // the counts come only from the three broadcasts below.
        StartRun(d, "nowhere.test", "1000", "0");
        monotonic.now += 1000;
        UdpPeer peer("127.0.0.6");
        for (int i = 0; i < 3; ++i) QVERIFY(peer.SendTo(Broadcast(), "127.0.0.1", kTestPort));
        QTRY_COMPARE(d.Text(IDC_RECEIVED), QString("3"));
        QTRY_VERIFY(Number(d, IDC_SENT) > 0);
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
        QCOMPARE(d.Text(IDC_REPEAT), QString::number(1000 - sent));
        QCOMPARE(d.Text(IDC_ELAPSED), elapsed);
        QCOMPARE(d.Text(IDC_RECVPERSEC), rate);
    }

    void clearAfterTheLastRequestLeavesARepeatOfOne() {
        DialogDriver d;
        StartRun(d, kServer, "2", "400");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_REPEAT), QString("0"), kRunTimeoutMs);
        QVERIFY(d.dlg.IsTimerRunning());  // the tick that ends the run is still to come
        d.Click(IDC_CLEAR);
        QVERIFY(!d.dlg.IsTimerRunning());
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
        FakeClock wall(2030, 6, 1, 12, 0, 0, 0);
        FakeMonotonicClock monotonic;
        DialogDriver d;
        StartRun(d, kServer, "3", "0");
        // Two seconds pass while the wall clock is set back by a day.
        monotonic.now += 2500;
        wall.Set(2030, 5, 31, 12, 0, 2, 500);
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 3, kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_ELAPSED), QString("2"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("1"));

        // A reply within the same second as a new Query keeps the rate it had.
        StartRun(d, kServer, "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(Number(d, IDC_RECEIVED), 4, kRunTimeoutMs);
        QCOMPARE(d.Text(IDC_ELAPSED), QString("0"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("1"));
    }

    void elapsedTimeBeforeTheFirstQueryCountsFromTheOpening() {
        FakeMonotonicClock monotonic;
        DialogDriver d;
        monotonic.now += 4200;
        // A refused Query takes no start time.
        d.Type(IDC_REPEAT, "0");
        {
            ModalWatcher watcher;
            d.Click(IDC_QUERY);
            QCOMPARE(watcher.texts.size(), 1);
        }
        UdpPeer peer("127.0.0.6");
        QVERIFY2(peer.Bound(), peer.error.c_str());
        QVERIFY(peer.SendTo(Broadcast(), "127.0.0.1", kTestPort));
        QTRY_COMPARE(Number(d, IDC_RECEIVED), 1);
        QCOMPARE(d.Text(IDC_ELAPSED), QString("4"));
        QCOMPARE(d.Text(IDC_RECVPERSEC), QString("0"));
        QVERIFY(d.LogLines()[d.setupLines].contains("broadcast"));
    }

    void aRefusedQueryLeavesTheRunGoingUnderItsMessage() {
        DialogDriver d;
        StartRun(d, kServer, "100000", "0");
        QTRY_VERIFY_WITH_TIMEOUT(Number(d, IDC_RECEIVED) >= 1, kRunTimeoutMs);
        const int interval = 10;

        d.TypeServer("other.test");
        d.Type(IDC_DELAY, "60001");
        int sentAtOpen = -1;
        int receivedAtOpen = -1;
        bool progressed = false;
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
        QCOMPARE(d.ServerList(), QStringList{kServer});
        QVERIFY(d.dlg.IsTimerRunning());
        QCOMPARE(d.dlg.findChild<QTimer*>()->interval(), interval);
        const int received = Number(d, IDC_RECEIVED);
        QTRY_VERIFY_WITH_TIMEOUT(Number(d, IDC_RECEIVED) > received, kRunTimeoutMs);
        d.Click(IDC_CLEAR);
    }

private:
    std::unique_ptr<ChronydServer> m_chronyd;
};

int RunQueryRunTests(int argc, char** argv) {
    QueryRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "query_run_test.moc"
