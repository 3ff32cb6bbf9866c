// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportStage.h"

#include <poll.h>

#include <string>
#include <utility>

#include "endpoint/Lines.h"
#include "ntp/MessageValues.h"
#include "ntp/Report.h"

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

}  // namespace

ReportStage::ReportStage(ReportQueue& queue, Resolver& resolver, std::size_t cacheCapacity,
                         std::chrono::milliseconds nameWait, const GivenServers& servers)
    : m_queue(queue), m_cache(resolver, cacheCapacity, nameWait), m_servers(servers) {
    m_taken.reserve(kReportTake);
}

bool ReportStage::Drain() {
    m_taken.clear();
    EngineEvent event;
    while (m_taken.size() < kReportTake && m_queue.TryPop(event)) m_taken.push_back(event);
    // Every name these messages need is asked for before any is waited for.
    for (const EngineEvent& taken : m_taken) {
        if (taken.kind != EngineEvent::Kind::Message) continue;
        if (ReferenceHasName(taken.header)) m_cache.Prefetch(NetAddress::V4(taken.header.ref_id));
        m_cache.Prefetch(taken.from);
    }
    for (const EngineEvent& taken : m_taken) Deliver(taken);
    return !m_taken.empty();
}

void ReportStage::Run() {
    for (;;) {
        // The wake-up is taken before the flag is read: a Stop() after the read signals
        // again, so the wait below returns. Read the other way round, a Stop() between the
        // two would lose its wake-up and leave this thread waiting for good.
        m_queue.Drained();
        const bool stopping = m_stopped.load();
        while (Drain()) {
        }
        if (stopping) return;
        pollfd wake{m_queue.WakeFd(), POLLIN, 0};
        poll(&wake, 1, -1);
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
            std::string given;
            const bool named = m_servers.Count(event.match.run) > 1 &&
                               m_servers.Given(event.match.run, event.match.server, given);
            const std::string line = named ? NoAddressLine(given) : std::string(kNoAddressLine);
            for (dInterface* sink : m_sinks) sink->ShowText(line);
            break;
        }
        case EngineEvent::Kind::NotSent: {
            UnsentRequest unsent;
            unsent.to = event.from;
            unsent.error = event.error;
            if (m_servers.Given(event.match.run, event.match.server, unsent.request.given)) {
                unsent.request.run = event.match.run;
                unsent.request.server = event.match.server;
            }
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
        case EngineEvent::Kind::LeftOut: {
            const LeftOut leftOut{event.datagrams, event.messages};
            for (dInterface* sink : m_sinks) sink->NotReported(leftOut);
            break;
        }
    }
}

void ReportStage::DeliverMessage(const EngineEvent& event) {
    ReportedMessage message;
    message.number = event.number;
    message.arrival = event.arrival;
    message.sender = event.from;
    message.length = event.length;
    message.header = event.header;
    message.t4 = event.t4;
    message.figures = ComputeOffsetAndDelay(event.header, event.t4);
    // The reference is named before the sender.
    NamesUntil names(m_cache, event.namesBy);
    message.referenceName = ReferenceName(event.header, names);
    message.senderName = names.Lookup(event.from);
    // An answer to a run that has been followed by another answers none of the current one.
    if (event.match.Answers() && m_servers.Given(event.match.run, event.match.server, message.request.given)) {
        message.request.run = event.match.run;
        message.request.server = event.match.server;
    }
    message.lines = FormatReport(message.number, message.senderName, message.referenceName, message.header,
                                 message.t4, message.figures);
    for (dInterface* sink : m_sinks) sink->MessageReceived(message);
}
