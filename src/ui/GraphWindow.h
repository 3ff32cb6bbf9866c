// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The graph: offset and round-trip delay of the current run's answers, with their figures.

#include <QList>
#include <QTimer>
#include <QWidget>
#include <vector>

class QChart;
class QLabel;
class QLineSeries;
class QTableWidget;
class QValueAxis;
class RunPlot;

/// A window of its own beside the dialog. While it is shown it catches up with `plot`
/// every kGraphRefreshMs, appending the answers that came since in one batch per series,
/// so thousands of points cost a repaint per interval rather than one per point. A run of
/// one server shows an offset and a delay series and their figures below; a run of
/// several shows an offset and a delay series per server, in a colour of the server's
/// own, and a table of each server's figures below, the servers that disagree marked.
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
    /// Shows `series` in the chart, and only them.
    void ShowSeries(const QList<QLineSeries*>& series);
    /// Makes a series pair for each of the run's servers, or goes back to the run's pair.
    void MakeSeries();
    void FitAxes();
    void FillTable();

    const RunPlot& m_plot;
    QChart* m_chart;
    QLineSeries* m_offsetSeries;  ///< the run's answers: one server
    QLineSeries* m_delaySeries;
    /// Offset and delay of each server in turn: several servers.
    QList<QLineSeries*> m_serverSeries;
    QValueAxis* m_timeAxis;
    QValueAxis* m_valueAxis;
    QLabel* m_figures;
    QTableWidget* m_table;
    QTimer m_refreshTimer;
    unsigned m_shownGeneration;
    qsizetype m_shownPoints = 0;
    unsigned m_shownTicks = 0;
    /// The points each of m_serverSeries shows.
    std::vector<qsizetype> m_shownServerPoints;
};

/// How often an open graph catches up with the run, ms.
constexpr int kGraphRefreshMs = 50;
