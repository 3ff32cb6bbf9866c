// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunPlot.h"

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

}  // namespace

void RunPlot::Start(unsigned run) {
    Reset(true);
    m_run = run;
}

void RunPlot::Clear() { Reset(false); }

void RunPlot::Reset(bool running) {
    m_tally.Reset();
    m_offsets.clear();
    m_delays.clear();
    m_servers.clear();
    m_serverTallies.Reset();
    m_ticks = 0;
    m_startMs = m_clock.Milliseconds();
    m_running = running;
    ++m_generation;
}

void RunPlot::SetServers(const std::vector<std::string>& labels) {
    if (!m_running || labels.size() < 2) return;
    for (const std::string& label : labels) m_servers.push_back(ServerPoints{QString::fromStdString(label), {}, {}});
    ++m_generation;
}

void RunPlot::AddAnswer(unsigned run, int server, const OffsetAndDelay& figures) {
    // An answer to an earlier run is none of this one's.
    if (!m_running || run != m_run || server < 0) return;
    m_tally.Add(figures);
    const double seconds = static_cast<double>(m_clock.Milliseconds() - m_startMs) / kMillisecondsPerSecond;
    const QPointF offset(seconds, figures.offset * kMillisecondsPerSecond);
    const QPointF delay(seconds, figures.delay * kMillisecondsPerSecond);
    m_offsets.append(offset);
    m_delays.append(delay);
    if (static_cast<std::size_t>(server) >= m_servers.size()) return;
    ServerPoints& points = m_servers[static_cast<std::size_t>(server)];
    points.offsets.append(offset);
    points.delays.append(delay);
    m_serverTallies.Add(static_cast<std::size_t>(server), figures);
}
