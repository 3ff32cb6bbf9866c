/*
 * Reads time through one process-wide pointer that starts at a steady_clock reader. A scoped
 * object swaps the pointer and puts back the one it found, so nested scopes must end in reverse
 * order.
 */
#include "MonotonicClock.h"

#include <chrono>

namespace {

class SteadyClock : public MonotonicClock {
public:
    std::int64_t Milliseconds() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SteadyClock g_steadyClock;
MonotonicClock* g_monotonicClock = &g_steadyClock;

}  // namespace

MonotonicClock& CurrentMonotonicClock() { return *g_monotonicClock; }

ScopedMonotonicClock::ScopedMonotonicClock(MonotonicClock& clock) : m_previous(g_monotonicClock) {
    g_monotonicClock = &clock;
}

ScopedMonotonicClock::~ScopedMonotonicClock() { g_monotonicClock = m_previous; }
