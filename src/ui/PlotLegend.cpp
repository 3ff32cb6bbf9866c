// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotLegend.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

/// The line that shows an entry's colour and style, and the room on either side of its label.
constexpr int kSwatchWidth = 28;
constexpr int kSwatchGap = 6;
constexpr int kEntryGap = 18;
constexpr qreal kSwatchPenWidth = 2;

}  // namespace

int LayOutLegend(std::vector<LegendEntry>& entries, const QFontMetrics& metrics, int left, int top, int width) {
    const int rowHeight = metrics.height();
    // At least 1, so that a width smaller than the swatch and its gap still gives a positive room.
    const int labelRoom = std::max(width - kSwatchWidth - kSwatchGap, 1);
    int x = left;
    int y = top;
    for (LegendEntry& entry : entries) {
        const bool fits = metrics.horizontalAdvance(entry.label) <= labelRoom;
        entry.shown = fits ? entry.label : metrics.elidedText(entry.label, Qt::ElideMiddle, labelRoom);
        const int entryWidth = kSwatchWidth + kSwatchGap + metrics.horizontalAdvance(entry.shown);
        // A row's first entry stays put even when too wide, or it would leave an empty row above
        // it. With left 8 and width 300, an entry of 120 at x 200 would end at 320, past 308, and
        // so opens a new row.
        if (x > left && x + entryWidth > left + width) {
            x = left;
            y += rowHeight;
        }
        entry.rect = QRect(x, y, entryWidth, rowHeight);
        x += entryWidth + kEntryGap;
    }
    // y is the top of the last row: two rows of 15 from top 8 give 23 + 15 - 8 = 30.
    return entries.empty() ? 0 : y + rowHeight - top;
}

void DrawLegend(QPainter& painter, const std::vector<LegendEntry>& entries) {
    for (const LegendEntry& entry : entries) {
        const int middle = entry.rect.center().y();
        painter.setPen(QPen(entry.colour, kSwatchPenWidth, entry.style));
        painter.drawLine(entry.rect.left(), middle, entry.rect.left() + kSwatchWidth, middle);
        painter.setPen(QPen(Qt::black));
        // Skips the same swatch and gap that LayOutLegend counted into the width, so the two must
        // change together.
        painter.drawText(entry.rect.adjusted(kSwatchWidth + kSwatchGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.shown);
    }
}
