// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the endpoint is told of a query run.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

/// The shortest time a request waits for its server's name before the tick is given up.
constexpr int kMinQueryPatienceMs = 1000;
/// The shortest time a request can be answered after it left; with a longer delay, two delays.
constexpr int kMinAnswerWindowMs = 10000;

/// A run as its owner fixed it once its servers were known: made by the run, handed to the
/// endpoint, and never changed after. The engine keys the run's table of requests by its
/// number and the report names the servers of answers from it; an answer carries its run's
/// book, so a late one is named after its own run, never after the next.
struct RunBook {
    unsigned number = 0;             ///< the run's number; 0 is no run's
    std::vector<std::string> given;  ///< its servers as the user gave them, by the index requests carry
    UINT delayMs = 0;                ///< the time between its ticks

    /// How long a request waits for its server's name: one delay, at least kMinQueryPatienceMs.
    std::chrono::milliseconds Patience() const;
    /// How long a request can be answered after it left: two delays, at least kMinAnswerWindowMs.
    std::chrono::milliseconds AnswerWindow() const;
    /// Server `index` as given; false when the run has no such server.
    bool Given(int index, std::string& given) const;
};
