// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotView.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "time/TimeConstants.h"
#include "ui/RunPlot.h"

namespace {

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
constexpr qreal kDelayPenWidth = 1;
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

double PlotView::TimeSpan() const {
    return m_series.empty() ? kLeastSpan
                            : static_cast<double>(m_series[0].Capacity()) * m_series[0].SpanMs() / kMillisecondsPerSecond;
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
    for (SeriesColumns& series : m_series) series.Cover(m_lastMs);
    FitValues();
    const bool sameAxes = m_layerSpanMs == m_series[0].SpanMs() && m_layerLow == m_low && m_layerHigh == m_high;
    if (!sameAxes || m_layers[0].size() != m_area.size()) {
        for (QImage& layer : m_layers) {
            layer = QImage(m_area.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
        }
        m_layerSpanMs = m_series[0].SpanMs();
        m_layerLow = m_low;
        m_layerHigh = m_high;
        m_drawnColumns = 0;
    }
    DrawColumns(m_drawnColumns == 0 ? 0 : m_drawnColumns - 1);
    // New axes need their labels painted again too; otherwise only the plot changed.
    if (sameAxes)
        update(m_area);
    else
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
    m_area = QRect(QPoint(kMargin + labelWidth, kMargin + legendHeight + kMargin + 3 * metrics.height() / 2),
                   QPoint(width() - 2 * kMargin, height() - kMargin - 2 * metrics.height() - kTickLength));

    m_series.assign(2 * std::max<std::size_t>(servers.size(), 1), SeriesColumns());
    for (SeriesColumns& series : m_series) series.Reset(static_cast<std::size_t>(std::max(m_area.width(), 2)));
    m_taken = 0;
    m_lastMs = 0;
    m_anyValue = false;
    m_layerSpanMs = 0;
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
    m_least = m_anyValue ? std::min({m_least, answer.offset, answer.delay}) : std::min(answer.offset, answer.delay);
    m_greatest = m_anyValue ? std::max({m_greatest, answer.offset, answer.delay}) : std::max(answer.offset, answer.delay);
    m_anyValue = true;
}

void PlotView::FitValues() {
    if (!m_anyValue) {
        m_low = 0;
        m_high = kLeastSpan;
        return;
    }
    // Out to a round number beyond a margin, so that the axis moves, and everything is
    // drawn again, only when a value goes past one: a quarter of a tick's step, small enough
    // to leave little room unused.
    const double span = std::max<double>(m_greatest - m_least, kLeastSpan);
    const double unit = RoundStep(span * (1 + 2 * kAxisMargin)) / 4;
    m_low = std::floor((m_least - span * kAxisMargin) / unit) * unit;
    m_high = std::ceil((m_greatest + span * kAxisMargin) / unit) * unit;
}

void PlotView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The next catch-up goes through every answer for the new width: at the latest the
    // repaint that follows, however many sizes a window takes before it.
    m_generation = m_plot.Generation() - 1;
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
    if (m_generation != m_plot.Generation()) CatchUp();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawLegend(painter, m_legend);
    DrawAxes(painter);
    for (const QImage& layer : m_layers) painter.drawImage(m_area.topLeft(), layer);
}

void PlotView::DrawAxes(QPainter& painter) const {
    const QFontMetrics metrics = fontMetrics();
    const double seconds = TimeSpan();
    const double xStep = RoundStep(seconds);
    const double yStep = RoundStep(m_high - m_low);
    for (double x = 0; x <= seconds * (1 + 1e-9); x += xStep) {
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
    for (double y = std::ceil(m_low / yStep - 1e-9) * yStep; y <= m_high * (1 + 1e-9) + 1e-9; y += yStep) {
        const int py = m_area.bottom() - static_cast<int>(std::lround((y - m_low) / (m_high - m_low) * m_area.height()));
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
    // Above the top tick's label, which is centred on the top edge.
    painter.drawText(QRect(0, m_area.top() - 3 * metrics.height() / 2 - 2, m_area.left(), metrics.height()),
                     Qt::AlignRight | Qt::AlignBottom, tr("ms"));
}

void PlotView::DrawColumns(std::size_t from) {
    // A window too small for the legend leaves no room to plot in.
    if (m_layers[0].isNull()) return;
    const double yScale = m_area.height() / (m_high - m_low);
    const auto y = [&](float value) { return m_area.height() - (value - m_low) * yScale; };
    std::size_t drawn = from;
    for (std::size_t index = 0; index < m_series.size(); ++index) {
        const bool delay = index % 2 == 1;
        QColor colour = ServerColour(index / 2);
        if (delay) colour.setAlpha(kDelayAlpha);
        QPainter painter(&m_layers[delay ? 0 : 1]);
        painter.setPen(QPen(colour, delay ? kDelayPenWidth : kOffsetPenWidth, delay ? Qt::DashLine : Qt::SolidLine));
        // Each column is a stroke from its least to its greatest value at the middle of its
        // pixel, joined from the last value of the column with values before it to this
        // one's first; the first value alone gets a short dash.
        std::vector<QLineF> lines;
        const std::vector<SeriesColumns::Column>& columns = m_series[index].Columns();
        std::size_t previous = std::min(from, columns.size());
        while (previous > 0 && columns[previous - 1].Empty()) --previous;
        for (std::size_t i = from; i < columns.size(); ++i) {
            const SeriesColumns::Column& column = columns[i];
            if (column.Empty()) continue;
            const double x = static_cast<double>(i) + 0.5;
            if (previous > 0)
                lines.emplace_back(static_cast<double>(previous) - 0.5, y(columns[previous - 1].last), x, y(column.first));
            else if (column.min == column.max && i + 1 == columns.size())
                lines.emplace_back(x - kOffsetPenWidth, y(column.min), x + kOffsetPenWidth, y(column.min));
            if (column.min != column.max) lines.emplace_back(x, y(column.min), x, y(column.max));
            previous = i + 1;
        }
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        drawn = std::max(drawn, columns.size());
    }
    m_drawnColumns = drawn;
}
