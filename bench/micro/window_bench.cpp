// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Qt's offscreen platform, fed as the report feeds it: the CPU time of
// the window's thread for one screen refresh (the wake-up, the refresh, the repaint) after
// 1, 5, 10 and 50 messages (or the counts given as arguments), 10 or more replacing all 70
// lines of the log, and how often the thread went to sleep meanwhile. The endpoint answers
// on a port of its own and names come from a fixed table, so nothing leaves the process.
#include <arpa/inet.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "LoopbackResolver.h"
#include "ntp/MessageValues.h"
#include "ntp/NTPPacket.h"
#include "time/NTPClock.h"
#include "ui/HoralithDlg.h"
#include "ui/LogLines.h"
#include "ui/LogView.h"

namespace {

/// Refreshes measured per case; their median is shown.
constexpr int kRounds = 41;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Voluntary context switches of this thread so far: the times it went to sleep.
long Sleeps() {
    std::ifstream status("/proc/thread-self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "voluntary_ctxt_switches:" && status >> value) return value;
    }
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// A server's answer from 127.0.0.2 as the report hands it on, numbered `number`.
ReportedMessage Answer(int number) {
    CNTPClock clock;
    ReportedMessage message;
    message.number = number;
    clock_gettime(CLOCK_REALTIME, &message.arrival);
    message.sender = NetAddress::V4(inet_addr("127.0.0.2"), 123);
    message.length = kNTPHeaderLength;
    message.senderName = "bench-client";
    message.referenceName = "LOCL";
    message.header = ReadPacket(BuildClientRequest(clock.Now()).data());
    message.header.li_vn_mode = 0x1C;
    message.header.stratum = 8;
    message.times = DecodeTimes(message.header, NTPTimeFromTimespec(message.arrival, false));
    message.figures = ComputeOffsetAndDelay(message.times);
    message.lines = FormatReport(message.number, message.senderName, message.referenceName, message.header,
                                 message.times, message.figures);
    return message;
}

void Measure(CHoralithDlg& dlg, LogView& log, int messages, int& number) {
    std::vector<double> cpu;
    std::vector<double> sleeps;
    for (int round = 0; round < kRounds; ++round) {
        const long sleptBefore = Sleeps();
        const double before = ThreadCpuMs();
        ReportedMessage last;
        for (int i = 0; i < messages; ++i) {
            last = Answer(number++);
            dlg.MessageReceived(last);
        }
        const QString lastLine = QString::fromStdString(last.lines.back());
        const QString firstLine = QString::fromStdString(last.lines.front());
        // Until the refresh has put the last line on screen, and the repaint it asked for is done.
        while (log.Lines().rowCount() == 0 ||
               log.Lines().index(log.Lines().rowCount() - 1).data().toString() != lastLine ||
               log.Lines().index(log.Lines().rowCount() - 7).data().toString() != firstLine)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        cpu.push_back(ThreadCpuMs() - before);
        sleeps.push_back(static_cast<double>(Sleeps() - sleptBefore));
    }
    std::printf("%3d messages (%2d lines) per refresh: %6.3f ms CPU, %4.1f sleeps of the window's thread\n",
                messages, std::min(messages * 7, kMaxLogLines), Median(cpu), Median(sleeps));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoopbackResolver resolver;
    EndpointOptions options;
    options.port = 0;
    options.resolver = &resolver;
    CHoralithDlg dlg(nullptr, options);
    dlg.Create();
    auto* log = dlg.findChild<LogView*>();
    int number = 0;
    // The log full before the clock starts.
    Measure(dlg, *log, 10, number);
    std::printf("the window's thread per screen refresh, medians of %d refreshes\n", kRounds);
    std::vector<int> counts{1, 5, 10, 50};
    if (argc > 1) counts.clear();
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    for (const int messages : counts) Measure(dlg, *log, messages, number);
    return 0;
}
