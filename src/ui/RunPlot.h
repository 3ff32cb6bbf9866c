// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of the dialog's current run, kept for the graph.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MonotonicClock.h"
#include "endpoint/ReportedMessage.h"
#include "ui/PlotAnswers.h"

/// Offset and round-trip delay of every answer of the current run, in milliseconds,
/// against the time since its Query. A run lasts from Query to the next Query or Clear;
/// after Clear there is none until the next Query, and nothing is kept. A run of several
/// servers also tells each answer's server: the one whose request it matched. The run's
/// tally is the run's own (QueryRun::Figures); this keeps what the plot draws.
class RunPlot {
public:
    /// Times the answers on `clock`.
    explicit RunPlot(MonotonicClock& clock) : m_clock(clock) {}

    /// A run starts now; the answers of the last one are dropped.
    void Start();
    /// The run ends and its answers are dropped.
    void Clear();
    /// The run's servers are known, named `labels` by their index; with several, each has
    /// a series and figures of its own from now on.
    void SetServers(const std::vector<std::string>& labels);
    /// A tick sent one request to every server.
    void Ticked() { ++m_ticks; }

    /// An answer of the current run to a request to server `server` came now with these
    /// figures; kept, for the whole run and for that server, while the run lasts.
    void AddAnswer(int server, const OffsetAndDelay& figures);

    /// Every answer of the run, oldest first.
    const AnswerStore& Answers() const { return m_answers; }
    /// With several servers, how each is named; otherwise none.
    const std::vector<QString>& Servers() const { return m_servers; }
    /// Requests each server was sent.
    unsigned Ticks() const { return m_ticks; }
    /// Changes each time the answers start over or the servers change, so a viewer knows
    /// to drop what it shows.
    unsigned Generation() const { return m_generation; }
    /// The room the run's answers take, in bytes.
    std::size_t Bytes() const { return m_answers.Bytes(); }

private:
    void Reset(bool running);

    MonotonicClock& m_clock;
    AnswerStore m_answers;
    std::vector<QString> m_servers;
    std::int64_t m_startMs = 0;  ///< monotonic clock reading of the Query
    unsigned m_ticks = 0;
    bool m_running = false;
    unsigned m_generation = 0;
};
