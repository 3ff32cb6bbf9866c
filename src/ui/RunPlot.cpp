// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunPlot.h"

#include <algorithm>
#include <limits>

#include "time/TimeConstants.h"

// Holds one run's answers as points timed from the run's start, for a viewer to read. Start and
// Clear share Reset, which empties everything and sets whether later SetServers and AddAnswer
// calls take effect; the generation rises with each reset and each accepted server list.
void RunPlot::Start() { Reset(true); }

void RunPlot::Clear() { Reset(false); }

void RunPlot::Reset(bool running) {
    m_answers.Clear();
    m_servers.clear();
    m_ticks = 0;
    m_startMs = m_clock.Milliseconds();
    m_running = running;
    ++m_generation;
}

void RunPlot::SetServers(const std::vector<std::string>& labels) {
    if (!m_running || labels.size() < 2) return;
    for (const std::string& label : labels) m_servers.push_back(QString::fromStdString(label));
    ++m_generation;
}

void RunPlot::AddAnswer(int server, const OffsetAndDelay& figures) {
    if (!m_running || server < 0) return;
    // With a single server the list stays empty, so index 0 is stored as -1; with three servers, 0
    // to 2 keep their index.
    const bool ofServer = static_cast<std::size_t>(server) < m_servers.size();
    // Some 49 days fit; a run that outlasts them goes on at its last moment.
    const std::int64_t elapsed = std::clamp<std::int64_t>(m_clock.Milliseconds() - m_startMs, 0,
                                                          std::numeric_limits<std::uint32_t>::max());
    m_answers.Append(PlotAnswer{static_cast<std::uint32_t>(elapsed), ofServer ? server : -1,
                                static_cast<float>(figures.offset * kMillisecondsPerSecond),
                                static_cast<float>(figures.delay * kMillisecondsPerSecond)});
}
