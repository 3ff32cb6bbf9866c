// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The answers of the dialog's current run, kept as points for the graph.

#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MonotonicClock.h"
#include "run/RunTally.h"
#include "run/ServerTallies.h"

/// The answers of one server of a run of several.
struct ServerPoints {
    QString label;  ///< how the run names the server
    QList<QPointF> offsets;
    QList<QPointF> delays;
};

/// Offset and round-trip delay of every answer of the current run, in milliseconds,
/// against seconds since its Query. A run lasts from Query to the next Query or Clear;
/// after Clear there is none until the next Query, and nothing is kept. A run of several
/// servers also keeps each server's answers apart: those that matched its requests.
class RunPlot {
public:
    /// Times the points on `clock`.
    explicit RunPlot(MonotonicClock& clock) : m_clock(clock) {}

    /// Run number `run` starts now; the points of the last one are dropped.
    void Start(unsigned run);
    /// The run ends and its points are dropped.
    void Clear();
    /// The run's servers are known, named `labels` by their index; with several, each has
    /// points and figures of its own from now on.
    void SetServers(const std::vector<std::string>& labels);
    /// A tick sent one request to every server.
    void Ticked() { ++m_ticks; }

    /// An answer to a request of run `run` to server `server` came now with these figures;
    /// kept when it is of the current run, for the whole run and for that server.
    void AddAnswer(unsigned run, int server, const OffsetAndDelay& figures);

    const QList<QPointF>& Offsets() const { return m_offsets; }
    const QList<QPointF>& Delays() const { return m_delays; }
    /// The run's answers and their figures, in seconds.
    const RunTally& Tally() const { return m_tally; }
    /// With several servers, each one's answers; otherwise none.
    const std::vector<ServerPoints>& Servers() const { return m_servers; }
    const ServerTallies& ServerFigures() const { return m_serverTallies; }
    /// Requests each server was sent.
    unsigned Ticks() const { return m_ticks; }
    /// Changes each time the points start over or the servers change, so a viewer knows
    /// to drop what it shows.
    unsigned Generation() const { return m_generation; }

private:
    void Reset(bool running);

    MonotonicClock& m_clock;
    RunTally m_tally;
    QList<QPointF> m_offsets;
    QList<QPointF> m_delays;
    std::vector<ServerPoints> m_servers;
    ServerTallies m_serverTallies;
    std::int64_t m_startMs = 0;  ///< monotonic clock reading of the Query
    unsigned m_run = 0;
    unsigned m_ticks = 0;
    bool m_running = false;
    unsigned m_generation = 0;
};
