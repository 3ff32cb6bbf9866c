// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// How long a run from the command line waits after its last request for late answers.

#include <algorithm>

#include "platform/TimerPeriod.h"

/// The least wait for late answers, ms.
constexpr int kLateAnswersMinimumMs = 1000;

/// One request timer's period at `delay` ms, and at least a second.
constexpr int LateAnswersWaitMs(UINT delay) { return std::max(TimerPeriodMs(delay), kLateAnswersMinimumMs); }
