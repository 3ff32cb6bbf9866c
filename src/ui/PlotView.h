// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The picture of the graph: offset and round-trip delay of a run's answers against time.

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/PlotLegend.h"
#include "ui/SeriesColumns.h"

class RunPlot;

/// Draws each series from its reduced form (SeriesColumns), as wide as the plot has
/// pixels, so a repaint costs what the screen shows, not what the run holds. CatchUp takes
/// in the answers that came since it last ran, a constant amount of work each; only a new
/// run, new servers or a new width go through every answer again. A run of one server
/// shows an offset and a delay series; a run of several, the two of each server in a
/// colour of the server's own. The legend names each server once and tells the offset's
/// line from the delay's once.
class PlotView : public QWidget {
public:
    PlotView(const RunPlot& plot, QWidget* parent);

    /// Takes in what the run gained since the last call and repaints if anything did.
    void CatchUp();

    const std::vector<LegendEntry>& Legend() const { return m_legend; }
    /// Offset and delay of each server in turn, or the run's pair.
    const std::vector<SeriesColumns>& Series() const { return m_series; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Lays the legend out, sizes the series to the plot's width and feeds them every answer.
    void StartOver();
    void Take(std::size_t index);
    void DrawAxes(QPainter& painter, double seconds, double low, double high) const;
    /// Draws m_series[`index`]: an offset at even indices, a delay at odd ones.
    void DrawSeries(QPainter& painter, std::size_t index, double seconds, double low, double high) const;

    const RunPlot& m_plot;
    std::vector<LegendEntry> m_legend;
    std::vector<SeriesColumns> m_series;
    QRect m_area;  ///< where the series are drawn
    unsigned m_generation;
    std::size_t m_taken = 0;     ///< answers taken in
    std::uint32_t m_lastMs = 0;  ///< time of the latest answer taken in
};
