// SPDX-License-Identifier: GPL-3.0-or-later
// The report stage on its own: how many messages a second it names, formats and hands to
// the window's mailbox and to a record, the names coming from the cache, and to the
// window's mailbox alone (the window without a record). The engine is left out: the queue
// is filled while the clock is stopped.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "LoopbackResolver.h"
#include "endpoint/ReportStage.h"
#include "ntp/NTPPacket.h"
#include "platform/NetAddress.h"
#include "record/Recorder.h"
#include "time/NTPClock.h"
#include "ui/HoralithDlg.h"

namespace {

/// What the window does with a message on the report's thread: its lines and count go to
/// the mailbox. The mailbox is never emptied here; it keeps its last lines, as it does
/// between two refreshes of the screen.
class MailboxSink : public dInterface {
public:
    void ShowText(std::string line) override { m_mailbox.AddLine(std::move(line)); }
    void MessageReceived(const ReportedMessage& message) override { m_mailbox.AddMessage(message); }

private:
    ReportMailbox m_mailbox{kMaxLogLines, kMailboxAnswers};
};

/// A client request from 127.0.0.2, a named sender, as the report gets it from the engine.
EngineEvent RequestEvent(int number) {
    CNTPClock clock;
    EngineEvent event;
    event.kind = EngineEvent::Kind::Message;
    event.number = number;
    event.length = kNTPHeaderLength;
    event.from = NetAddress::V4(inet_addr("127.0.0.2"), 40123);
    clock_gettime(CLOCK_REALTIME, &event.arrival);
    event.t4 = NTPTimeFromTimespec(event.arrival, false);
    event.header = ReadPacket(BuildClientRequest(clock.Now()).data());
    event.namesBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNameWaitMs);
    return event;
}

/// Batches as large as the stage takes at once, each reported whole, to the window and,
/// `withRecord`, to a record.
void Report(benchmark::State& state, bool withRecord) {
    static LoopbackResolver resolver;  // outlives the resolver's worker threads
    ResolverPool pool;
    ReportQueue queue(kReportTake);
    ReportStage stage(queue, resolver, pool, kNameCacheCapacity, std::chrono::milliseconds(kNameWaitMs));
    MailboxSink window;
    std::string error;
    // A device, as a pipe: written to, never cut back or looked at for its name.
    const std::unique_ptr<Recorder> record = Recorder::Open("/dev/null", error);
    if (!record) {
        state.SkipWithError(error.c_str());
        return;
    }
    stage.AddSink(&window);
    if (withRecord) stage.AddSink(record.get());
    // The sender's name is in the cache before the clock starts.
    queue.TryPush(RequestEvent(0));
    stage.Drain();

    int number = 1;
    for (auto _ : state) {
        state.PauseTiming();
        EngineEvent event = RequestEvent(number);
        for (std::size_t i = 0; i < kReportTake; ++i) {
            event.number = number++;
            queue.TryPush(event);
        }
        state.ResumeTiming();
        while (stage.Drain()) {
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReportTake));
}
void BM_ReportStage(benchmark::State& state) { Report(state, true); }
BENCHMARK(BM_ReportStage);
// Named apart from the one above, which bench/compare picks by its name.
void BM_WindowAlone(benchmark::State& state) { Report(state, false); }
BENCHMARK(BM_WindowAlone);

}  // namespace
