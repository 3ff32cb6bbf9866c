// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "run/RunFigures.h"
#include "time/TimeConstants.h"
#include "ui/PlotView.h"
#include "ui/RunPlot.h"
#include "ui/WindowPlacement.h"

namespace {

// Shows a run's plot with its figures, as a text line for one server or a table for several. While
// the window is visible, a timer drives Refresh, which compares the plot's generation, answer
// count and ticks with those last shown and returns early if none changed. A new generation first
// goes through ShowServers, which picks the line or the table and sets the row count that
// FillTable relies on. Figures are read from the tally inside a Read callback.
constexpr int kFigureDecimals = 3;
constexpr QSize kInitialSize(720, 480);
/// The size a window still at the size it opened with takes for several servers: room for their
/// legend and every column of their table.
constexpr QSize kSeveralServersSize(1100, 680);
/// The table shows this many servers before it scrolls.
constexpr int kTableRowsShown = 6;

/// The table's columns, each title with its unit.
enum Column { kServer, kAnswers, kLoss, kOffsetMin, kOffsetMean, kOffsetMax, kOffsetSd, kDelayMin, kDelayMean,
              kDelayMax, kDelaySd, kVerdict, kColumns };
// Must stay in the order of Column, as must the cells array in FillTable; both are indexed by
// column number.
const char* const kColumnTitles[kColumns] = {
    "Server",          "Answers",         "Loss\n(requests)", "Offset min\n(ms)", "Offset mean\n(ms)", "Offset max\n(ms)",
    "Offset sd\n(ms)", "Delay min\n(ms)", "Delay mean\n(ms)",  "Delay max\n(ms)",  "Delay sd\n(ms)",    "Verdict"};

/// "`name` (ms): min a   mean b   max c   sd d" of figures kept in seconds; "-" for each
/// while there are none.
QString FiguresLine(const QString& name, const Statistics& figures) {
    const auto text = [&figures](double seconds) {
        return figures.Count() == 0 ? QStringLiteral("-")
                                    : QString::number(seconds * kMillisecondsPerSecond, 'f', kFigureDecimals);
    };
    return QStringLiteral("%1 (ms): min %2   mean %3   max %4   sd %5")
        .arg(name, text(figures.Min()), text(figures.Mean()), text(figures.Max()), text(figures.StandardDeviation()));
}

/// A figure kept in seconds, in ms; "-" while there are none.
QString Milliseconds(const Statistics& figures, double seconds) {
    return figures.Count() == 0 ? QStringLiteral("-")
                                : QString::number(seconds * kMillisecondsPerSecond, 'f', kFigureDecimals);
}

/// "n (p %)" of the requests among `sent` that got no answer; "-" before any was sent.
QString Loss(unsigned sent, const RunTally& tally) {
    // Also keeps the percentage below from dividing by zero.
    if (sent == 0) return QStringLiteral("-");
    const std::size_t lost = tally.Unanswered(sent);
    // Halves round away from zero: 1 lost of 8 sent is 12.5 and shows as "1 (13 %)".
    return QStringLiteral("%1 (%2 %)").arg(lost).arg(std::lround(100.0 * static_cast<double>(lost) / sent));
}

QString FiguresText(const RunTally& tally) {
    return QStringLiteral("Answers: %1\n").arg(tally.Answers()) +
           FiguresLine(QStringLiteral("Offset"), tally.Offsets()) + QLatin1Char('\n') +
           FiguresLine(QStringLiteral("Round-trip delay"), tally.Delays());
}

}  // namespace


// The shown generation starts one off the plot's, so the first Refresh always treats the run as
// new and calls ShowServers; unsigned wraparound keeps this true at generation 0. The plot and the
// figures are held by reference and must outlive the window.
GraphWindow::GraphWindow(const RunPlot& plot, const RunFigures& figures, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_plot(plot),
      m_tally(figures),
      m_view(new PlotView(plot, this)),
      m_figures(new QLabel),
      m_table(new QTableWidget(0, kColumns)),
      m_shownGeneration(plot.Generation() - 1) {
    setWindowTitle(tr("Horalith Graph"));
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QStringList titles;
    for (const char* title : kColumnTitles) titles << tr(title);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setToolTip(tr("Offset and delay in ms; loss counts the requests without an answer"));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->hide();

    // The label and the table were created without a parent; adding them to this layout makes them
    // children of the window, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_figures);
    layout->addWidget(m_table);
    resize(kInitialSize);

    m_refreshTimer.setInterval(kGraphRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::showEvent(QShowEvent* event) {
    // Placed at the first show only, so reopening the window keeps the position and size the user
    // chose.
    if (!m_placed) {
        m_placed = true;
        PlaceBesideOpener(size());
    }
    QWidget::showEvent(event);
    // Catches up at once instead of leaving old content up for an interval. It has to follow the
    // placement, because ShowServers compares the size with m_placedSize.
    Refresh();
    m_refreshTimer.start();
}

void GraphWindow::hideEvent(QHideEvent* event) {
    // A hidden window does no refresh work; the next showEvent makes up for what was missed.
    m_refreshTimer.stop();
    QWidget::hideEvent(event);
}

void GraphWindow::PlaceBesideOpener(const QSize& size) {
    const QWidget* opener = parentWidget();
    if (opener == nullptr || opener->screen() == nullptr) {
        resize(size);
        // Recorded here too, so that ShowServers can still tell whether the user has resized the
        // window.
        m_placedSize = size;
        return;
    }
    // This window's frame is taken to be as wide as its opener's, which is known already.
    const QRect openerFrame = opener->frameGeometry();
    // What the frame adds around the content. If the opener is 400 x 300 inside a 402 x 330 frame,
    // this is 2 x 30, so a 720 x 480 window is placed as 722 x 510 and the 2 x 30 is taken off
    // again for resize(), which excludes the frame.
    const QSize frame = openerFrame.size() - opener->size();
    const QRect placed = PlaceBeside(openerFrame, size + frame, opener->screen()->availableGeometry());
    resize(placed.size() - frame);
    move(placed.topLeft());
    // The size actually in effect, which may be smaller than the one asked for; storing the
    // request would make a window cut to the screen look resized by the user.
    m_placedSize = this->size();
}

void GraphWindow::ShowServers() {
    // The plot lists servers only for a run of several; an empty list means the single-server
    // display.
    const bool several = !m_plot.Servers().empty();
    m_figures->setVisible(!several);
    m_table->setVisible(several);
    m_table->setRowCount(static_cast<int>(m_plot.Servers().size()));
    // Grown for their legend and table unless the user has sized the window.
    if (several && size() == m_placedSize) PlaceBesideOpener(kSeveralServersSize);
}

void GraphWindow::Refresh() {
    const bool startedOver = m_shownGeneration != m_plot.Generation();
    const std::size_t answers = m_plot.Answers().Size();
    // Ticks count as well as answers, since a request that gets no answer changes the loss column
    // without adding an answer. The generation covers a new run that happens to have the same
    // counts as the old one.
    if (!startedOver && answers == m_shownAnswers && m_plot.Ticks() == m_shownTicks) return;
    if (startedOver) {
        m_shownGeneration = m_plot.Generation();
        // Comes before FillTable because QTableWidget does not accept items in rows it does not
        // have.
        ShowServers();
    }
    m_view->CatchUp();
    m_shownAnswers = answers;
    m_shownTicks = m_plot.Ticks();
    if (m_plot.Servers().empty())
        m_figures->setText(
            m_tally.Read([](const RunTally& whole, const ServerTallies&) { return FiguresText(whole); }));
    else
        FillTable();
}

void GraphWindow::FillTable() {
    // The tallies are passed on by reference and used only within this callback; FillTable keeps
    // nothing but the formatted text.
    m_tally.Read([this](const RunTally&, const ServerTallies& figures) { FillTable(figures); });
}

void GraphWindow::FillTable(const ServerTallies& figures) {
    const std::vector<QString>& servers = m_plot.Servers();
    // One flag per server, in the same index order as the server names, the tallies and the table
    // rows.
    const std::vector<bool> disagreeing = figures.Disagreeing(servers.size());
    for (std::size_t server = 0; server < servers.size(); ++server) {
        const RunTally& tally = figures.Of(server);
        const Statistics& offsets = tally.Offsets();
        const Statistics& delays = tally.Delays();
        const QString cells[kColumns] = {
            servers[server],
            QString::number(tally.Answers()),
            Loss(m_plot.Ticks(), tally),
            Milliseconds(offsets, offsets.Min()),
            Milliseconds(offsets, offsets.Mean()),
            Milliseconds(offsets, offsets.Max()),
            Milliseconds(offsets, offsets.StandardDeviation()),
            Milliseconds(delays, delays.Min()),
            Milliseconds(delays, delays.Mean()),
            Milliseconds(delays, delays.Max()),
            Milliseconds(delays, delays.StandardDeviation()),
            disagreeing[server] ? tr("disagrees") : QString(),
        };
        const int row = static_cast<int>(server);
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            // Cells are created the first time they are needed and reused by later refreshes.
            // setItem hands the item to the table, which deletes it. Numbers are right-aligned,
            // while the server and verdict columns keep the default alignment.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                if (column != kServer && column != kVerdict) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_table->setItem(row, column, item);
            }
            // Only what changed, so the table measures its columns again only for that.
            if (item->text() != cells[column]) item->setText(cells[column]);
            // The bold font doubles as the record of the current marking, so font and colour are
            // touched only when a server's verdict flips. The empty brush restores the default
            // text colour.
            if (item->font().bold() != disagreeing[server]) {
                QFont font = item->font();
                font.setBold(disagreeing[server]);
                item->setFont(font);
                item->setForeground(disagreeing[server] ? QBrush(Qt::red) : QBrush());
            }
        }
    }
    // Tall enough for its rows, up to kTableRowsShown, and a scroll bar below them.
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth() +
                 m_table->horizontalScrollBar()->sizeHint().height();
    // With 9 servers the heights of the first 6 rows are added; with 3, all 3.
    for (int row = 0; row < std::min(m_table->rowCount(), kTableRowsShown); ++row) height += m_table->rowHeight(row);
    m_table->setFixedHeight(height);
}
