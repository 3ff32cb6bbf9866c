#pragma once
/// A monotonic clock that moves only when the test says, installed while it lives.

#include <cstdint>

#include "ui/MonotonicClock.h"

class FakeMonotonicClock : public MonotonicClock {
public:
    std::int64_t Milliseconds() override { return now; }
    std::int64_t now = 5'000'000;

private:
    ScopedMonotonicClock m_installed{*this};
};
