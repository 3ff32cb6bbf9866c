// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The period a window timer really ticks with.

#include <algorithm>
#include <climits>

#include "Types.h"

/// The window timer's shortest period, ms.
constexpr UINT kTimerMinimum = 10;

/// `elapse` ms raised to 10 ms and held at INT_MAX, as the window system does with a
/// timer's period.
constexpr int TimerPeriodMs(UINT elapse) { return static_cast<int>(std::clamp<UINT>(elapse, kTimerMinimum, INT_MAX)); }
