// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <algorithm>

namespace {

/// Room left between the two windows.
constexpr int kGap = 8;

}  // namespace

QRect PlaceBeside(const QRect& beside, const QSize& size, const QRect& screen) {
    // Cutting the size first keeps the upper limit of the clamp below from falling under its lower
    // one, which std::clamp requires.
    const QSize fitted = size.boundedTo(screen.size());
    int x = beside.right() + 1 + kGap;
    // QRect::right() is the last pixel inside: x 100 with width 50 ends at 149.
    if (x + fitted.width() - 1 > screen.right()) {
        const int left = beside.left() - kGap - fitted.width();
        x = left >= screen.left() ? left : screen.right() + 1 - fitted.width();
    }
    const int y = std::clamp(beside.top(), screen.top(), screen.bottom() + 1 - fitted.height());
    return QRect(QPoint(x, y), fitted);
}
