// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphWindow.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "ui/RunPlot.h"

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr int kFigureDecimals = 3;
/// Room left above and below the values, as a share of their span.
constexpr double kAxisMargin = 0.05;
/// The least span of an axis, so that one value or values all alike still get a scale.
constexpr double kLeastSpan = 1.0;
constexpr QSize kInitialSize(720, 480);
/// The size a window still at kInitialSize takes for several servers: room for their
/// legend and every column of their table.
constexpr QSize kSeveralServersSize(1040, 640);
/// About how many steps the ticks cut an axis into.
constexpr double kTickSteps = 6;

/// The servers' colours, in turn: far apart from each other and from the background.
const QColor kServerColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                 QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                 QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
constexpr qreal kOffsetPenWidth = 2;
constexpr qreal kDelayPenWidth = 1.5;
/// The table shows this many servers before it scrolls.
constexpr int kTableRowsShown = 6;

/// The table's columns; the figures in ms.
enum Column { kServer, kAnswers, kLoss, kOffsetMin, kOffsetMean, kOffsetMax, kOffsetSd, kDelayMin, kDelayMean,
              kDelayMax, kDelaySd, kVerdict, kColumns };
const char* const kColumnTitles[kColumns] = {
    "Server",     "Answers",     "Loss",         "Offset min",  "Offset mean", "Offset max",
    "Offset sd",  "Delay min",   "Delay mean",   "Delay max",   "Delay sd",    "Verdict"};

/// The step of 1, 2 or 5 times a power of ten that cuts `span` into about kTickSteps.
double RoundStep(double span) {
    const double rough = span / kTickSteps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= rough) return multiple * power;
    return 10 * power;
}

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
    if (sent == 0) return QStringLiteral("-");
    const std::size_t lost = tally.Unanswered(sent);
    return QStringLiteral("%1 (%2 %)").arg(lost).arg(std::lround(100.0 * static_cast<double>(lost) / sent));
}

QString FiguresText(const RunTally& tally) {
    return QStringLiteral("Answers: %1\n").arg(tally.Answers()) +
           FiguresLine(QStringLiteral("Offset"), tally.Offsets()) + QLatin1Char('\n') +
           FiguresLine(QStringLiteral("Round-trip delay"), tally.Delays());
}

}  // namespace

GraphWindow::GraphWindow(const RunPlot& plot, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_plot(plot),
      m_chart(new QChart),
      m_offsetSeries(new QLineSeries),
      m_delaySeries(new QLineSeries),
      m_timeAxis(new QValueAxis),
      m_valueAxis(new QValueAxis),
      m_figures(new QLabel),
      m_table(new QTableWidget(0, kColumns)),
      m_shownGeneration(plot.Generation() - 1) {
    setWindowTitle(tr("Horalith Graph"));
    m_offsetSeries->setName(tr("Offset"));
    m_delaySeries->setName(tr("Round-trip delay"));
    m_timeAxis->setTitleText(tr("Seconds since Query"));
    m_valueAxis->setTitleText(tr("ms"));
    // Ticks on round numbers from zero, labelled without trailing zeros.
    for (QValueAxis* axis : {m_timeAxis, m_valueAxis}) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setLabelFormat(QStringLiteral("%g"));
    }

    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    ShowSeries({m_offsetSeries, m_delaySeries});
    auto* view = new QChartView(m_chart, this);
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addWidget(m_figures);
    layout->addWidget(m_table);
    resize(kInitialSize);

    m_refreshTimer.setInterval(kGraphRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
    m_refreshTimer.start();
}

void GraphWindow::hideEvent(QHideEvent* event) {
    m_refreshTimer.stop();
    QWidget::hideEvent(event);
}

void GraphWindow::ShowSeries(const QList<QLineSeries*>& series) {
    // The chart owns what it shows; the run's pair stays this window's while it is not shown.
    for (QAbstractSeries* shown : m_chart->series()) {
        m_chart->removeSeries(shown);
        if (shown == m_offsetSeries || shown == m_delaySeries)
            shown->setParent(this);
        else
            delete shown;
    }
    for (QLineSeries* one : series) {
        m_chart->addSeries(one);
        one->attachAxis(m_timeAxis);
        one->attachAxis(m_valueAxis);
    }
}

void GraphWindow::MakeSeries() {
    m_serverSeries.clear();
    for (const ServerPoints& server : m_plot.Servers()) {
        const QColor colour = kServerColours[static_cast<std::size_t>(m_serverSeries.size() / 2) %
                                             std::size(kServerColours)];
        auto* offset = new QLineSeries;
        offset->setName(tr("%1 offset").arg(server.label));
        offset->setPen(QPen(colour, kOffsetPenWidth));
        auto* delay = new QLineSeries;
        delay->setName(tr("%1 delay").arg(server.label));
        delay->setPen(QPen(colour, kDelayPenWidth, Qt::DashLine));
        m_serverSeries << offset << delay;
    }
    const bool several = !m_serverSeries.isEmpty();
    if (several)
        ShowSeries(m_serverSeries);
    else if (!m_chart->series().contains(m_offsetSeries))
        ShowSeries({m_offsetSeries, m_delaySeries});
    m_shownServerPoints.assign(m_plot.Servers().size(), 0);
    m_figures->setVisible(!several);
    m_table->setVisible(several);
    m_table->setRowCount(static_cast<int>(m_plot.Servers().size()));
    if (several && size() == kInitialSize) resize(kSeveralServersSize);
}

void GraphWindow::Refresh() {
    const bool startedOver = m_shownGeneration != m_plot.Generation();
    const qsizetype points = m_plot.Offsets().size();
    if (!startedOver && points == m_shownPoints && m_plot.Ticks() == m_shownTicks) return;
    if (startedOver) {
        m_shownGeneration = m_plot.Generation();
        m_offsetSeries->replace(m_plot.Offsets());
        m_delaySeries->replace(m_plot.Delays());
        MakeSeries();
    } else {
        m_offsetSeries->append(m_plot.Offsets().mid(m_shownPoints));
        m_delaySeries->append(m_plot.Delays().mid(m_shownPoints));
    }
    for (std::size_t server = 0; server < m_shownServerPoints.size(); ++server) {
        const ServerPoints& shown = m_plot.Servers()[server];
        const qsizetype from = m_shownServerPoints[server];
        m_serverSeries[static_cast<qsizetype>(2 * server)]->append(shown.offsets.mid(from));
        m_serverSeries[static_cast<qsizetype>(2 * server + 1)]->append(shown.delays.mid(from));
        m_shownServerPoints[server] = shown.offsets.size();
    }
    m_shownPoints = points;
    m_shownTicks = m_plot.Ticks();
    FitAxes();
    if (m_serverSeries.isEmpty())
        m_figures->setText(FiguresText(m_plot.Tally()));
    else
        FillTable();
}

void GraphWindow::FillTable() {
    const std::vector<ServerPoints>& servers = m_plot.Servers();
    const std::vector<bool> disagreeing = m_plot.ServerFigures().Disagreeing(servers.size());
    for (std::size_t server = 0; server < servers.size(); ++server) {
        const RunTally& tally = m_plot.ServerFigures().Of(server);
        const Statistics& offsets = tally.Offsets();
        const Statistics& delays = tally.Delays();
        const QString cells[kColumns] = {
            servers[server].label,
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
            if (item == nullptr) {
                item = new QTableWidgetItem;
                if (column != kServer && column != kVerdict) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_table->setItem(row, column, item);
            }
            item->setText(cells[column]);
            QFont font = item->font();
            font.setBold(disagreeing[server]);
            item->setFont(font);
            item->setForeground(disagreeing[server] ? QBrush(Qt::red) : QBrush());
        }
    }
    // Tall enough for its rows, up to kTableRowsShown, and a scroll bar below them.
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth() +
                 m_table->horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < std::min(m_table->rowCount(), kTableRowsShown); ++row) height += m_table->rowHeight(row);
    m_table->setFixedHeight(height);
}

void GraphWindow::FitAxes() {
    const double lastSecond = m_plot.Offsets().isEmpty() ? 0 : m_plot.Offsets().constLast().x();
    m_timeAxis->setRange(0, std::max(lastSecond, kLeastSpan));
    const RunTally& tally = m_plot.Tally();
    if (tally.Answers() == 0) {
        m_valueAxis->setRange(0, kLeastSpan);
    } else {
        const double low = std::min(tally.Offsets().Min(), tally.Delays().Min()) * kMillisecondsPerSecond;
        const double high = std::max(tally.Offsets().Max(), tally.Delays().Max()) * kMillisecondsPerSecond;
        const double margin = std::max(high - low, kLeastSpan) * kAxisMargin;
        m_valueAxis->setRange(low - margin, high + margin);
    }
    for (QValueAxis* axis : {m_timeAxis, m_valueAxis}) axis->setTickInterval(RoundStep(axis->max() - axis->min()));
}
