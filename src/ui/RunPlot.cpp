// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunPlot.h"


namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

}  // namespace

void RunPlot::Start() { Reset(true); }

void RunPlot::Clear() { Reset(false); }

void RunPlot::Reset(bool running) {
    m_tally.Reset();
    m_offsets.clear();
    m_delays.clear();
    m_startMs = m_clock.Milliseconds();
    m_running = running;
    ++m_generation;
}

void RunPlot::AddAnswer(const OffsetAndDelay& figures) {
    if (!m_running) return;
    m_tally.Add(figures);
    const double seconds = static_cast<double>(m_clock.Milliseconds() - m_startMs) / kMillisecondsPerSecond;
    m_offsets.append(QPointF(seconds, figures.offset * kMillisecondsPerSecond));
    m_delays.append(QPointF(seconds, figures.delay * kMillisecondsPerSecond));
}
