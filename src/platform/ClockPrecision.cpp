// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockPrecision.h"

#include <time.h>

#include <cmath>
#include <cstdint>

namespace {

/// Readings taken; a step seen in any pair of them counts.
constexpr int kReadings = 1000;
constexpr double kNanosecondsPerSecond = 1e9;

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * static_cast<std::int64_t>(kNanosecondsPerSecond) + t.tv_nsec;
}

}  // namespace

std::int8_t MeasureClockPrecision() {
    timespec previous{};
    clock_gettime(CLOCK_REALTIME, &previous);
    std::int64_t smallest = 0;
    for (int i = 0; i < kReadings; ++i) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::int64_t step = Nanoseconds(now) - Nanoseconds(previous);
        if (step > 0 && (smallest == 0 || step < smallest)) smallest = step;
        previous = now;
    }
    // A clock that never moved in all those readings is at best as fine as a second.
    if (smallest == 0) return 0;
    const double exponent = std::ceil(std::log2(static_cast<double>(smallest) / kNanosecondsPerSecond));
    if (exponent < kFinestClockPrecision) return kFinestClockPrecision;
    if (exponent > 0) return 0;
    return static_cast<std::int8_t>(exponent);
}
