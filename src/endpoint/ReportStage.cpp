// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportStage.h"

#include <string>
#include <utility>

#include "endpoint/Lines.h"
#include "ntp/MessageValues.h"
#include "ntp/Report.h"
#include "platform/HostPort.h"

namespace {

/// Names addresses through the cache, waiting at most until a time for names that are
/// on their way, and keeps each answer so the lines and the values agree.
class NamesUntil : public NameLookup {
public:
    NamesUntil(dnscache& cache, dnscache::Clock::time_point until) : m_cache(cache), m_until(until) {}
    std::string Lookup(const NetAddress& address) override { return m_cache.LookupAddress(address, m_until); }

private:
    dnscache& m_cache;
    dnscache::Clock::time_point m_until;
};

/// The request of a run that `event` is about, with its server as given; none when it is
/// for no server of a run.
AnsweredRequest RequestOf(const EngineEvent& event) {
    AnsweredRequest request;
    if (event.book && event.book->Given(event.match.server, request.given)) {
        request.run = event.match.run;
        request.server = event.match.server;
    }
    return request;
}

}  // namespace

ReportStage::ReportStage(ReportQueue& queue, Resolver& resolver, ResolverPool& pool, std::size_t cacheCapacity,
                         std::chrono::milliseconds nameWait)
    : m_queue(queue), m_cache(resolver, pool, cacheCapacity, nameWait) {
    m_taken.reserve(kReportTake);
}

std::size_t ReportStage::Drain() {
    m_taken.clear();
    EngineEvent event;
    while (m_taken.size() < kReportTake && m_queue.TryPop(event)) m_taken.push_back(event);
    // Every name these messages need is asked for before any is waited for.
    for (const EngineEvent& taken : m_taken) {
        if (taken.kind != EngineEvent::Kind::Message) continue;
        if (ReferenceHasName(taken.header)) m_cache.Prefetch(NetAddress::V4(taken.header.ref_id));
        m_cache.Prefetch(taken.from);
    }
    if (m_taken.empty()) return 0;
    for (dInterface* sink : m_sinks) sink->BatchBegins();
    for (const EngineEvent& taken : m_taken) Deliver(taken);
    for (dInterface* sink : m_sinks) sink->BatchEnds();
    return m_taken.size();
}

void ReportStage::Run() {
    for (;;) {
        // The wake-up is taken before the flag is read: a Stop() after the read signals
        // again, so the wait below returns. Read the other way round, a Stop() between the
        // two would lose its wake-up and leave this thread waiting for good.
        m_queue.Drained();
        const bool stopping = m_stopped.load();
        std::size_t taken = 0;
        while (const std::size_t more = Drain()) taken += more;
        if (stopping) return;
        m_queue.Wait(taken);
    }
}

void ReportStage::Stop() {
    m_stopped.store(true);
    m_queue.WakeNow();
}

void ReportStage::Deliver(const EngineEvent& event) {
    switch (event.kind) {
        case EngineEvent::Kind::NoAddress: {
            // With several servers the line says which one.
            const AnsweredRequest request = RequestOf(event);
            const bool named = request.Answers() && event.book->given.size() > 1;
            const std::string line = named ? NoAddressLine(request.given) : std::string(kNoAddressLine);
            for (dInterface* sink : m_sinks) sink->ShowText(line);
            break;
        }
        case EngineEvent::Kind::NotSent: {
            UnsentRequest unsent;
            unsent.to = event.from;
            unsent.error = event.error;
            unsent.request = RequestOf(event);
            for (dInterface* sink : m_sinks) sink->NotSent(unsent);
            break;
        }
        case EngineEvent::Kind::NotNTP: {
            const ReportedDatagram datagram{event.arrival, event.from, event.length};
            for (dInterface* sink : m_sinks) sink->NotNTPReceived(datagram);
            break;
        }
        case EngineEvent::Kind::Message:
            DeliverMessage(event);
            break;
        case EngineEvent::Kind::NtsExchange:
            for (dInterface* sink : m_sinks) sink->NtsExchanged(*event.ntsExchange);
            break;
        case EngineEvent::Kind::LeftOut: {
            const LeftOut leftOut{event.datagrams, event.messages};
            for (dInterface* sink : m_sinks) sink->NotReported(leftOut);
            break;
        }
    }
}

void ReportStage::DeliverMessage(const EngineEvent& event) {
    // Every member is set anew; the texts keep their room from the message before.
    ReportedMessage& message = m_message;
    message.number = event.number;
    message.arrival = event.arrival;
    message.sender = event.from;
    message.length = event.length;
    message.header = event.header;
    message.fine = event.fine;
    message.times = DecodeTimes(event.header, event.t4);
    message.figures = ComputeOffsetAndDelay(message.times);
    // The reference is named before the sender.
    NamesUntil names(m_cache, event.namesBy);
    message.referenceName = ReferenceName(event.header, names);
    message.senderName = names.Lookup(event.from);
    message.request = RequestOf(event);
    // A server of the run on another port than NTP's is named with it, as the user gave it.
    if (message.request.Answers()) message.senderName = JoinHostPort(message.senderName, event.from.Port());
    FormatReport(message.lines, message.number, message.senderName, message.referenceName, message.header,
                 message.times, message.figures, message.fine);
    message.nts = event.ntsAnswer;
    for (dInterface* sink : m_sinks) sink->MessageReceived(message);
    // After the seven lines: whether the answer holds, then its extension fields.
    if (message.nts != nullptr) {
        for (dInterface* sink : m_sinks) {
            sink->ShowText(message.nts->line);
            for (const std::string& field : message.nts->fields) sink->ShowText(field);
        }
        message.nts.reset();
    }
}
