#include "Server.h"

CServer::CServer() = default;

CServer::~CServer() = default;

bool CServer::Init(dInterface* pSink) {
    m_pSink = pSink;
    return Start() != FALSE;
}
