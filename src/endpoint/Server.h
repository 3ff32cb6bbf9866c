// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A socket server that reports through a display sink.

#include <string>

#include "endpoint/dInterface.h"
#include "platform/AsyncSocket.h"

/// Abstract: a socket that is set up by Start and shows its problems through m_pSink.
class CServer : public CAsyncSocket {
public:
    explicit CServer(SocketCalls& calls = SystemSocketCalls());
    ~CServer() override;

    /// Creates and sets up the socket. Nonzero on success.
    virtual BOOL Start() = 0;
    /// Stores the sink, then starts; true when Start succeeded.
    virtual bool Init(dInterface* pSink);

    dInterface* m_pSink = nullptr;  ///< not owned
    std::string m_strName;
};
