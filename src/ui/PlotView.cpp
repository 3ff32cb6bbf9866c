// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotView.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "ui/RunPlot.h"

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
/// Room left above and below the values, as a share of their span.
constexpr double kAxisMargin = 0.05;
/// The least span of an axis, so that one value or values all alike still get a scale.
constexpr double kLeastSpan = 1.0;
/// About how many steps the ticks cut an axis into.
constexpr double kTickSteps = 6;
constexpr int kMargin = 8;
constexpr int kTickLength = 4;
constexpr QSize kLeastSize(320, 200);

/// The servers' colours, in turn: far apart from each other and from the background.
const QColor kServerColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                 QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                 QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
const QColor kStyleColour(0x55, 0x55, 0x55);
const QColor kGridColour(0xe4, 0xe4, 0xe4);
constexpr qreal kOffsetPenWidth = 2;
constexpr qreal kDelayPenWidth = 1.2;
/// Delays are drawn first and see-through, so that one server's delay hides no offset
/// and no other server's delay.
constexpr int kDelayAlpha = 150;

QColor ServerColour(std::size_t server) { return kServerColours[server % std::size(kServerColours)]; }

/// The step of 1, 2 or 5 times a power of ten that cuts `span` into about kTickSteps.
double RoundStep(double span) {
    const double rough = span / kTickSteps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= rough) return multiple * power;
    return 10 * power;
}

/// A tick's label: without trailing zeros, and 0 rather than a rounding error's -1e-17.
QString TickText(double value, double step) {
    return QString::number(std::abs(value) < step / 2 ? 0.0 : value, 'g', 8);
}

}  // namespace

PlotView::PlotView(const RunPlot& plot, QWidget* parent)
    : QWidget(parent), m_plot(plot), m_generation(plot.Generation() - 1) {
    setMinimumSize(kLeastSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotView::CatchUp() {
    const std::size_t answers = m_plot.Answers().Size();
    if (m_generation != m_plot.Generation()) {
        StartOver();
    } else if (m_taken != answers) {
        while (m_taken < answers) Take(m_taken++);
    } else {
        return;
    }
    update();
}

void PlotView::StartOver() {
    m_generation = m_plot.Generation();
    m_legend.clear();
    const std::vector<QString>& servers = m_plot.Servers();
    if (servers.empty()) {
        m_legend.push_back({tr("Offset"), {}, ServerColour(0), Qt::SolidLine, {}});
        m_legend.push_back({tr("Round-trip delay"), {}, ServerColour(0), Qt::DashLine, {}});
    } else {
        for (std::size_t server = 0; server < servers.size(); ++server)
            m_legend.push_back({servers[server], {}, ServerColour(server), Qt::SolidLine, {}});
        m_legend.push_back({tr("offset"), {}, kStyleColour, Qt::SolidLine, {}});
        m_legend.push_back({tr("round-trip delay"), {}, kStyleColour, Qt::DashLine, {}});
    }
    const QFontMetrics metrics = fontMetrics();
    const int legendHeight = LayOutLegend(m_legend, metrics, kMargin, kMargin, width() - 2 * kMargin);
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("-0000.000")) + kTickLength;
    m_area = QRect(QPoint(kMargin + labelWidth, kMargin + legendHeight + kMargin + metrics.height()),
                   QPoint(width() - 2 * kMargin, height() - kMargin - 2 * metrics.height() - kTickLength));

    m_series.assign(2 * std::max<std::size_t>(servers.size(), 1), SeriesColumns());
    for (SeriesColumns& series : m_series) series.Reset(static_cast<std::size_t>(std::max(m_area.width(), 2)));
    m_taken = 0;
    m_lastMs = 0;
    const std::size_t answers = m_plot.Answers().Size();
    while (m_taken < answers) Take(m_taken++);
}

void PlotView::Take(std::size_t index) {
    const PlotAnswer& answer = m_plot.Answers()[index];
    m_lastMs = answer.milliseconds;
    std::size_t first = 0;
    if (!m_plot.Servers().empty()) {
        if (answer.server < 0 || static_cast<std::size_t>(answer.server) >= m_plot.Servers().size()) return;
        first = 2 * static_cast<std::size_t>(answer.server);
    }
    m_series[first].Add(answer.milliseconds, answer.offset);
    m_series[first + 1].Add(answer.milliseconds, answer.delay);
}

void PlotView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    StartOver();
}

bool PlotView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (const LegendEntry& entry : m_legend) {
        if (entry.rect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), entry.label, this, entry.rect);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawLegend(painter, m_legend);

    const double seconds = std::max(m_lastMs / kMillisecondsPerSecond, kLeastSpan);
    double low = 0;
    double high = 0;
    bool any = false;
    for (const SeriesColumns& series : m_series) {
        for (const SeriesColumns::Column& column : series.Columns()) {
            if (column.Empty()) continue;
            low = any ? std::min<double>(low, column.min) : column.min;
            high = any ? std::max<double>(high, column.max) : column.max;
            any = true;
        }
    }
    const double margin = std::max(high - low, kLeastSpan) * kAxisMargin;
    if (any) {
        low -= margin;
        high += margin;
    } else {
        high = kLeastSpan;
    }
    DrawAxes(painter, seconds, low, high);

    painter.setClipRect(m_area);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every delay first, under every offset.
    for (std::size_t delay = 1; delay < m_series.size(); delay += 2) DrawSeries(painter, delay, seconds, low, high);
    for (std::size_t offset = 0; offset < m_series.size(); offset += 2) DrawSeries(painter, offset, seconds, low, high);
}

void PlotView::DrawAxes(QPainter& painter, double seconds, double low, double high) const {
    const QFontMetrics metrics = fontMetrics();
    const double xStep = RoundStep(seconds);
    const double yStep = RoundStep(high - low);
    painter.setPen(kGridColour);
    for (double x = 0; x <= seconds + xStep / 1e6; x += xStep) {
        const int px = m_area.left() + static_cast<int>(std::lround(x / seconds * m_area.width()));
        painter.setPen(kGridColour);
        painter.drawLine(px, m_area.top(), px, m_area.bottom());
        painter.setPen(Qt::black);
        painter.drawLine(px, m_area.bottom(), px, m_area.bottom() + kTickLength);
        const QString text = TickText(x, xStep);
        const int textWidth = metrics.horizontalAdvance(text);
        painter.drawText(QRect(px - textWidth, m_area.bottom() + kTickLength, 2 * textWidth, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    for (double y = std::ceil(low / yStep) * yStep; y <= high; y += yStep) {
        const int py = m_area.bottom() - static_cast<int>(std::lround((y - low) / (high - low) * m_area.height()));
        painter.setPen(kGridColour);
        painter.drawLine(m_area.left(), py, m_area.right(), py);
        painter.setPen(Qt::black);
        painter.drawLine(m_area.left() - kTickLength, py, m_area.left(), py);
        painter.drawText(QRect(0, py - metrics.height() / 2, m_area.left() - kTickLength - 2, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(y, yStep));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_area);
    painter.drawText(QRect(m_area.left(), height() - kMargin - metrics.height(), m_area.width(), metrics.height()),
                     Qt::AlignHCenter, tr("Seconds since Query"));
    painter.drawText(QRect(0, m_area.top() - metrics.height() - 2, m_area.left(), metrics.height()),
                     Qt::AlignRight | Qt::AlignBottom, tr("ms"));
}

void PlotView::DrawSeries(QPainter& painter, std::size_t index, double seconds, double low, double high) const {
    const bool delay = index % 2 == 1;
    QColor colour = ServerColour(index / 2);
    if (delay) colour.setAlpha(kDelayAlpha);
    painter.setPen(QPen(colour, delay ? kDelayPenWidth : kOffsetPenWidth, delay ? Qt::DashLine : Qt::SolidLine));

    const SeriesColumns& series = m_series[index];
    const double xScale = m_area.width() / (seconds * kMillisecondsPerSecond);
    const double yScale = m_area.height() / (high - low);
    const auto y = [&](float value) { return m_area.bottom() - (value - low) * yScale; };
    // A column is a stroke from its first value up or down to its extremes and on to its
    // last, joined to its neighbours; a column without values breaks the line, and a
    // column alone between such gaps gets a short dash of its own.
    QPolygonF line;
    std::size_t lineColumns = 0;
    const std::vector<SeriesColumns::Column>& columns = series.Columns();
    line.reserve(static_cast<qsizetype>(4 * columns.size() + 1));
    for (std::size_t i = 0; i <= columns.size(); ++i) {
        if (i == columns.size() || columns[i].Empty()) {
            if (lineColumns == 1) line << line.constLast() + QPointF(kOffsetPenWidth, 0);
            if (!line.isEmpty()) painter.drawPolyline(line);
            line.clear();
            lineColumns = 0;
            continue;
        }
        const SeriesColumns::Column& column = columns[i];
        const double middleMs = std::min((static_cast<double>(i) + 0.5) * series.SpanMs(), static_cast<double>(m_lastMs));
        const double x = m_area.left() + middleMs * xScale;
        line << QPointF(x, y(column.first));
        if (column.min != column.max) {
            const bool falling = column.last < column.first;
            line << QPointF(x, y(falling ? column.max : column.min)) << QPointF(x, y(falling ? column.min : column.max));
        }
        line << QPointF(x, y(column.last));
        ++lineColumns;
    }
}
