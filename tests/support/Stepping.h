// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Moving endpoints without threads of their own on, one step at a time.

#include <chrono>
#include <functional>
#include <initializer_list>

#include "endpoint/NTPSocket.h"

/// Steps `endpoints` (made with threads off) until `done` returns true or `timeoutMs`
/// pass; returns `done()`. Each step waits at most a few milliseconds for something to do.
inline bool StepUntil(std::initializer_list<CNTPSocket*> endpoints, const std::function<bool()>& done,
                      int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        for (CNTPSocket* endpoint : endpoints) endpoint->RunOnce(endpoints.size() == 1 ? 10 : 2);
    }
    return true;
}

inline bool StepUntil(CNTPSocket& endpoint, const std::function<bool()>& done, int timeoutMs = 5000) {
    return StepUntil({&endpoint}, done, timeoutMs);
}
