#include "Server.h"

CServer::CServer(SocketCalls& calls) : CAsyncSocket(calls) {}

CServer::~CServer() = default;

bool CServer::Init(dInterface* pSink) {
    m_pSink = pSink;
    return Start() != FALSE;
}
