// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendFailures.h"

#include <cerrno>

#include "platform/SocketCalls.h"

void SendFailures::Failed(const char* what, bool haveSocket) {
    if (!haveSocket || errno == m_lastError) return;
    m_lastError = errno;
    ReportSystemError(what);
}
