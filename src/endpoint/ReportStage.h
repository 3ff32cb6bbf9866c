// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The report stage: names, figures and lines for what the engine handed on, delivered
/// as values to every reader, off the engine's thread.

#include <atomic>
#include <chrono>
#include <vector>

#include "endpoint/EngineEvent.h"
#include "endpoint/ReportQueue.h"
#include "endpoint/ReportedMessage.h"
#include "endpoint/dInterface.h"
#include "names/dnscache.h"

/// Events taken from the queue at once: their names are all asked for before any is waited for.
constexpr std::size_t kReportTake = 1024;

class ReportStage {
public:
    /// Reports what `queue` holds, naming addresses through a cache of `cacheCapacity`
    /// names resolved by `resolver` on a share of `pool`, which waits for a new name at most
    /// `nameWait`, and the servers of runs as the run of each event has them.
    ReportStage(ReportQueue& queue, Resolver& resolver, ResolverPool& pool, std::size_t cacheCapacity,
                std::chrono::milliseconds nameWait);

    /// Adds a reader, after the others or before them all; the endpoint adds them all
    /// before its threads start.
    void AddSink(dInterface* sink, bool first = false) {
        m_sinks.insert(first ? m_sinks.begin() : m_sinks.end(), sink);
    }
    /// Reports what the queue holds now, up to kReportTake events; how many it took, 0 when
    /// it held nothing. A message waits for its names until its own time is up, so the
    /// waits of many overlap.
    std::size_t Drain();
    /// Waits for events and reports them until Stop(), then reports what is left.
    void Run();
    /// From any thread: Run returns once the queue is empty.
    void Stop();

    const dnscache& Cache() const { return m_cache; }

private:
    void Deliver(const EngineEvent& event);
    void DeliverMessage(const EngineEvent& event);

    ReportQueue& m_queue;
    dnscache m_cache;
    std::vector<dInterface*> m_sinks;
    std::vector<EngineEvent> m_taken;
    /// The message being reported, made again for each one in the same room.
    ReportedMessage m_message;
    std::atomic<bool> m_stopped{false};
};
