// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Where a second window goes so that it hides neither the first nor runs off the screen.

#include <QRect>
#include <QSize>

/// The frame of a window of frame size `size` beside the frame `beside` on the screen's
/// free area `screen`: to its right where there is room, else to its left, else as far to
/// the right as the screen allows; its top level with `beside`'s where the height allows.
/// It never reaches past the screen: a window larger than the screen is cut to it.
QRect PlaceBeside(const QRect& beside, const QSize& size, const QRect& screen);
