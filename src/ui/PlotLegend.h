// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The graph's legend: what each colour and line style stands for.

#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

class QFontMetrics;
class QPainter;

/// One entry: a short line in its colour and style, and its label.
struct LegendEntry {
    QString label;  ///< the whole label
    QString shown;  ///< as drawn: the label, elided in the middle only when no row is wide enough
    QColor colour;
    Qt::PenStyle style = Qt::SolidLine;
    QRect rect;  ///< where it is drawn
};

/// Places `entries` left to right in rows from (`left`, `top`), each row no wider than
/// `width`, and sets their `shown` and `rect`; the height the rows take.
int LayOutLegend(std::vector<LegendEntry>& entries, const QFontMetrics& metrics, int left, int top, int width);
void DrawLegend(QPainter& painter, const std::vector<LegendEntry>& entries);
