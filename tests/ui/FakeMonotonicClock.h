// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A monotonic clock that moves only when the test says.

#include <cstdint>

#include "platform/MonotonicClock.h"

class FakeMonotonicClock : public MonotonicClock {
public:
    std::int64_t Milliseconds() override { return now; }
    std::int64_t now = 5'000'000;
};
