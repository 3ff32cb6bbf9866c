// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The generator's UDP socket: aimed at the target, sending from one source address or
/// from any number of them.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/NetAddress.h"

class LoadSocket {
public:
    LoadSocket() = default;
    ~LoadSocket();
    LoadSocket(const LoadSocket&) = delete;
    LoadSocket& operator=(const LoadSocket&) = delete;

    /// Creates a non-blocking socket bound to `source` (any port) that sends to `target`
    /// (an address and port of the same family), with a receive buffer large enough for a
    /// burst of answers. It is not connected: a server on the wildcard address may answer
    /// from another address. With `manySources` it is bound to the wildcard address
    /// instead, so that each request can name its own source address and the answers to
    /// all of them come back here; `source` must still be an address of this machine.
    bool Open(const NetAddress& source, bool manySources, const NetAddress& target, std::string& error);

    /// Sends one request carrying `transmit`; false when the system refused it.
    bool Send(std::uint64_t transmit);
    /// The same from `source` (of the socket's family), on a socket opened with `manySources`.
    bool Send(std::uint64_t transmit, const NetAddress& source);

    /// Waits until an answer can be read or `deadlineNanos` (monotonic) has come.
    void WaitUntil(std::int64_t deadlineNanos);

    /// Reads every answer already queued, calling `answer` with the originate timestamp of
    /// each server message and the monotonic time it was read at.
    void Drain(const std::function<void(std::uint64_t originate, std::int64_t readNanos)>& answer);

private:
    int m_fd = -1;
    NetAddress m_target;
};
