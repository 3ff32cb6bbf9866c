// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The graph: offset and round-trip delay of the current run's answers, with their figures.

#include <QTimer>
#include <QWidget>

class PlotView;
class QLabel;
class QTableWidget;
class RunFigures;
class RunPlot;
class ServerTallies;

/// A window of its own beside the dialog. While it is shown it catches up with `plot` and
/// the run's tally `figures` every kGraphRefreshMs, taking in the answers that came since, so a stream of answers
/// costs one repaint per interval rather than one per answer, and a repaint costs what
/// the plot's width holds rather than what the run does. A run of one server shows an
/// offset and a delay series and their figures below; a run of several shows an offset
/// and a delay series per server, in a colour of the server's own, and a table of each
/// server's figures below, the servers that disagree marked.
class GraphWindow : public QWidget {
public:
    GraphWindow(const RunPlot& plot, const RunFigures& figures, QWidget* parent);
    ~GraphWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Puts the answers and figures that changed since the last refresh on screen.
    void Refresh();
    /// Goes to the run's servers: a table for several, the line of figures for one.
    void ShowServers();
    void FillTable();
    void FillTable(const ServerTallies& figures);
    /// Takes `size`, cut to the screen, beside the window that opened it.
    void PlaceBesideOpener(const QSize& size);

    const RunPlot& m_plot;
    const RunFigures& m_tally;
    PlotView* m_view;
    QLabel* m_figures;
    QTableWidget* m_table;
    QTimer m_refreshTimer;
    unsigned m_shownGeneration;
    std::size_t m_shownAnswers = 0;
    unsigned m_shownTicks = 0;
    bool m_placed = false;  ///< placed beside its opener once; after that where the user leaves it
    QSize m_placedSize;     ///< the size it was given then
};

/// How often an open graph catches up with the run, ms.
constexpr int kGraphRefreshMs = 50;
