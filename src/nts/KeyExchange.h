// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The NTS key exchange with one server, run on a thread of its own with a time limit.

#include <chrono>
#include <memory>
#include <string>

#include "KeOutcome.h"
#include "platform/WorkerResults.h"

class Resolver;

constexpr unsigned short kNtsKePort = 4460;

struct KeRequest {
    int tag = 0;              ///< handed back in the outcome
    std::string host;         ///< the name the certificate must have; resolved, or an address
    unsigned short port = kNtsKePort;
    std::string caFile;       ///< PEM certificates trusted beside the system's store; none when empty
    std::chrono::milliseconds timeLimit{5000};  ///< from the start to the end of message
    Resolver* resolver = nullptr;  ///< the system's when none; must live as long as its Hold()
};

/// Runs the exchange on the calling thread and returns when it is over, by the time limit
/// at the latest (the name lookup before it excepted, which takes as long as the
/// resolver does).
KeOutcome RunKeyExchange(const KeRequest& request);

/// Runs the exchange on a new thread and puts its outcome into `results`; returns at once.
/// The thread holds `results` and the resolver's Hold(), so the caller may stop waiting.
void StartKeyExchange(KeRequest request, std::shared_ptr<WorkerResults<KeOutcome>> results);
