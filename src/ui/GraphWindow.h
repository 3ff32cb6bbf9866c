// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The graph: offset and round-trip delay of the current run's answers, with their figures.

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineSeries;
class QValueAxis;
class RunPlot;

/// A window of its own beside the dialog. While it is shown it catches up with `plot`
/// every kGraphRefreshMs, appending the answers that came since in one batch per series,
/// so thousands of points cost a repaint per interval rather than one per point.
class GraphWindow : public QWidget {
public:
    GraphWindow(const RunPlot& plot, QWidget* parent);
    ~GraphWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Puts the points and figures that changed since the last refresh on screen.
    void Refresh();
    void FitAxes();

    const RunPlot& m_plot;
    QLineSeries* m_offsetSeries;
    QLineSeries* m_delaySeries;
    QValueAxis* m_timeAxis;
    QValueAxis* m_valueAxis;
    QLabel* m_figures;
    QTimer m_refreshTimer;
    unsigned m_shownGeneration;
    qsizetype m_shownPoints = 0;
};

/// How often an open graph catches up with the run, ms.
constexpr int kGraphRefreshMs = 50;
