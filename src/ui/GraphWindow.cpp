// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphWindow.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/RunPlot.h"

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr int kFigureDecimals = 3;
/// Room left above and below the values, as a share of their span.
constexpr double kAxisMargin = 0.05;
/// The least span of an axis, so that one value or values all alike still get a scale.
constexpr double kLeastSpan = 1.0;
constexpr QSize kInitialSize(720, 480);
/// About how many steps the ticks cut an axis into.
constexpr double kTickSteps = 6;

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

QString FiguresText(const RunTally& tally) {
    return QStringLiteral("Answers: %1\n").arg(tally.Answers()) +
           FiguresLine(QStringLiteral("Offset"), tally.Offsets()) + QLatin1Char('\n') +
           FiguresLine(QStringLiteral("Round-trip delay"), tally.Delays());
}

}  // namespace

GraphWindow::GraphWindow(const RunPlot& plot, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_plot(plot),
      m_offsetSeries(new QLineSeries),
      m_delaySeries(new QLineSeries),
      m_timeAxis(new QValueAxis),
      m_valueAxis(new QValueAxis),
      m_figures(new QLabel),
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

    auto* chart = new QChart;
    chart->addAxis(m_timeAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    for (QLineSeries* series : {m_offsetSeries, m_delaySeries}) {
        chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
    }
    auto* view = new QChartView(chart, this);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addWidget(m_figures);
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

void GraphWindow::Refresh() {
    const bool startedOver = m_shownGeneration != m_plot.Generation();
    const qsizetype points = m_plot.Offsets().size();
    if (!startedOver && points == m_shownPoints) return;
    if (startedOver) {
        m_shownGeneration = m_plot.Generation();
        m_offsetSeries->replace(m_plot.Offsets());
        m_delaySeries->replace(m_plot.Delays());
    } else {
        m_offsetSeries->append(m_plot.Offsets().mid(m_shownPoints));
        m_delaySeries->append(m_plot.Delays().mid(m_shownPoints));
    }
    m_shownPoints = points;
    FitAxes();
    m_figures->setText(FiguresText(m_plot.Tally()));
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
