// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonotonicClock.h"

#include <chrono>

namespace {

// Reads the standard library's steady clock in whole milliseconds; callers of SteadyClock share
// one instance, built on the first call.
class SystemSteadyClock : public MonotonicClock {
public:
    std::int64_t Milliseconds() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace

MonotonicClock& SteadyClock() {
    static SystemSteadyClock clock;
    return clock;
}
