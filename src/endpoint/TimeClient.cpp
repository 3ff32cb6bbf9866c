// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeClient.h"

bool CTimeClient::Init(dInterface* pSink) {
    m_pSink = pSink;
    return true;
}

CTimeClient::~CTimeClient() = default;
