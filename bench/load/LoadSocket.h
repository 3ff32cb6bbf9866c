// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The generator's UDP socket: bound to the source address, aimed at the target.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>

class LoadSocket {
public:
    LoadSocket() = default;
    ~LoadSocket();
    LoadSocket(const LoadSocket&) = delete;
    LoadSocket& operator=(const LoadSocket&) = delete;

    /// Creates a non-blocking socket bound to `source` (any port) that sends to
    /// `target`:`port`, with a receive buffer large enough for a burst of answers. It is
    /// not connected: a server on the wildcard address may answer from another address.
    bool Open(const std::string& source, const std::string& target, unsigned short port, std::string& error);

    /// Sends one request carrying `transmit`; false when the system refused it.
    bool Send(std::uint64_t transmit);

    /// Waits until an answer can be read or `deadlineNanos` (monotonic) has come.
    void WaitUntil(std::int64_t deadlineNanos);

    /// Reads every answer already queued, calling `answer` with the originate timestamp of
    /// each server message and the monotonic time it was read at.
    void Drain(const std::function<void(std::uint64_t originate, std::int64_t readNanos)>& answer);

private:
    int m_fd = -1;
    sockaddr_in m_target{};
};
