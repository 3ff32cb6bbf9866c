// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of the dialog's current run, kept as points for the graph.

#include <QList>
#include <QPointF>
#include <cstdint>

#include "platform/MonotonicClock.h"
#include "run/RunTally.h"

/// Offset and round-trip delay of every answer of the current run, in milliseconds,
/// against seconds since its Query. A run lasts from Query to the next Query or Clear;
/// after Clear there is none until the next Query, and nothing is kept.
class RunPlot {
public:
    /// Times the points on `clock`.
    explicit RunPlot(MonotonicClock& clock) : m_clock(clock) {}

    /// A new run starts now; the points of the last one are dropped.
    void Start();
    /// The run ends and its points are dropped.
    void Clear();

    /// An answer with these figures came now; kept while a run lasts.
    void AddAnswer(const OffsetAndDelay& figures);

    const QList<QPointF>& Offsets() const { return m_offsets; }
    const QList<QPointF>& Delays() const { return m_delays; }
    /// The run's answers and their figures, in seconds.
    const RunTally& Tally() const { return m_tally; }
    /// Changes each time the points start over, so a viewer knows to drop what it shows.
    unsigned Generation() const { return m_generation; }

private:
    void Reset(bool running);

    MonotonicClock& m_clock;
    RunTally m_tally;
    QList<QPointF> m_offsets;
    QList<QPointF> m_delays;
    std::int64_t m_startMs = 0;  ///< monotonic clock reading of the Query
    bool m_running = false;
    unsigned m_generation = 0;
};
