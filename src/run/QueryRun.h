// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A query run: Repeat requests to a server, one per tick of its owner's timer. The dialog
/// and the terminal drive the same run.

#include <string>

#include "endpoint/NTPSocket.h"
#include "platform/Types.h"

class QueryRun {
public:
    explicit QueryRun(CNTPSocket& endpoint) : m_endpoint(endpoint) {}

    /// A run of `repeat` requests to `server` starts; the owner ticks every `delayMs`.
    void Start(const std::string& server, UINT repeat, UINT delayMs);
    /// One tick: the next request goes out and true, or, with none left, false.
    bool Tick();
    /// The run ends: no further request goes out, and none still waiting for its name.
    void Stop();

    /// Requests still to send.
    UINT Remaining() const { return m_remaining; }

private:
    CNTPSocket& m_endpoint;
    std::string m_server;
    UINT m_remaining = 0;
};
