// SPDX-License-Identifier: GPL-3.0-or-later
#include "Server.h"

CServer::CServer(SocketCalls& calls) : CAsyncSocket(calls) {}

CServer::~CServer() = default;

bool CServer::Init(dInterface* pSink) {
    m_pSink = pSink;
    return Start() != FALSE;
}
