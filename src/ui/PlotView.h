// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The picture of the graph: offset and round-trip delay of a run's answers against time.

#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/PlotLegend.h"
#include "ui/SeriesColumns.h"

class RunPlot;

/// Draws each series from its reduced form (SeriesColumns), one column per pixel of the
/// plot's width, so what a picture costs follows the screen, not the run. The time axis
/// spans every column; when the run outgrows them the columns merge in pairs and the axis
/// doubles. The series are drawn into two layers kept between repaints, the delays under
/// the offsets: an answer changes only its own column, so catching up with a run draws
/// only the columns that changed, and the whole series are drawn again only when the
/// axes change (a doubling, a value beyond the value axis), a new run starts or the
/// window's size changes. A repaint puts the layers on the axes.
///
/// A run of one server shows an offset and a delay series; a run of several, the two of
/// each server in a colour of the server's own. The legend names each server once and
/// tells the offset's line from the delay's once.
class PlotView : public QWidget {
public:
    PlotView(const RunPlot& plot, QWidget* parent);

    /// Takes in what the run gained since the last call and repaints if anything did.
    void CatchUp();

    const std::vector<LegendEntry>& Legend() const { return m_legend; }
    /// Offset and delay of each server in turn, or the run's pair.
    const std::vector<SeriesColumns>& Series() const { return m_series; }
    /// The axes: seconds from 0 to TimeSpan(), ms from Low() to High().
    double TimeSpan() const;
    double Low() const { return m_low; }
    double High() const { return m_high; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Lays the legend out, sizes the series to the plot's width and feeds them every answer.
    void StartOver();
    void Take(std::size_t index);
    /// The value axis that holds every value taken in, on round numbers.
    void FitValues();
    /// Draws the columns from `from` on of every series into the layers.
    void DrawColumns(std::size_t from);
    void DrawAxes(QPainter& painter) const;

    const RunPlot& m_plot;
    std::vector<LegendEntry> m_legend;
    std::vector<SeriesColumns> m_series;
    QRect m_area;  ///< where the series are drawn
    unsigned m_generation;
    std::size_t m_taken = 0;     ///< answers taken in
    std::uint32_t m_lastMs = 0;  ///< time of the latest answer taken in
    bool m_anyValue = false;
    float m_least = 0;  ///< of every value taken in
    float m_greatest = 0;
    double m_low = 0;  ///< the value axis
    double m_high = 1;
    /// Delays and offsets as drawn, and the columns' span and value axis they were drawn for.
    QImage m_layers[2];
    std::uint32_t m_layerSpanMs = 0;
    double m_layerLow = 0;
    double m_layerHigh = 0;
    /// The columns below this were drawn in their final form; this one may have grown since.
    std::size_t m_drawnColumns = 0;
};
