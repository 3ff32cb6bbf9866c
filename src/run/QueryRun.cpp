// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueryRun.h"

void QueryRun::Start(const std::string& server, UINT repeat, UINT delayMs) {
    m_server = server;
    m_remaining = repeat;
    m_endpoint.BeginRun(delayMs);
}

bool QueryRun::Tick() {
    if (m_remaining == 0) return false;
    --m_remaining;
    m_endpoint.Query(m_server.c_str());
    return true;
}

void QueryRun::Stop() {
    m_remaining = 0;
    m_endpoint.StopRun();
}
