// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Telling why sends fail without telling it for every datagram of a flood.

/// Writes the cause of a failed send to standard error once, until a send succeeds or
/// fails for another cause.
class SendFailures {
public:
    void Succeeded() { m_lastError = 0; }
    /// A send of `what` failed with errno set; `haveSocket` false: nothing to tell.
    void Failed(const char* what, bool haveSocket);

private:
    int m_lastError = 0;
};
