// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Something that can ask a named server for the time.

#include <string>

#include "endpoint/dInterface.h"

/// Abstract time client: Init gives it a sink, Query sends one request.
class CTimeClient {
public:
    /// Stores the sink; true.
    virtual bool Init(dInterface* pSink);
    /// Sends one time request to `server`, a host name or an IPv4 or IPv6 address.
    virtual bool Query(const char* server) = 0;
    virtual ~CTimeClient();

    dInterface* m_pSink = nullptr;  ///< not owned
    std::string m_strText;
};
