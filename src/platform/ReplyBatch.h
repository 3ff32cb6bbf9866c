// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Datagrams of one size gathered and sent together, with one system call for many.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <vector>

#include "platform/NetAddress.h"
#include "platform/ReplySource.h"
#include "platform/SocketCalls.h"

/// Up to `capacity` datagrams of `length` bytes each, waiting to be sent.
class ReplyBatch {
public:
    ReplyBatch(std::size_t capacity, std::size_t length);

    /// Queues `data` (the batch's length of bytes) for `to`, to leave from `from`; false
    /// when the batch is full.
    bool Add(const void* data, const NetAddress& to, const ReplySource& from = ReplySource{});
    bool Empty() const { return m_count == 0; }
    /// Writes `length` bytes from `bytes` at `offset` into every datagram queued, so a
    /// value known only when the batch leaves (its transmit time) is filled in last.
    void Overwrite(std::size_t offset, const void* bytes, std::size_t length);

    /// Sends everything queued on `fd` in arrival order and empties the batch. A datagram
    /// the system refuses is passed over and the rest still go; `onFailure` is called with
    /// errno set for each one refused.
    template <typename OnFailure>
    void Send(SocketCalls& calls, int fd, OnFailure onFailure) {
        std::size_t next = 0;
        while (next < m_count) {
            const int sent = SendFrom(calls, fd, next);
            if (sent < 0) {
                onFailure();
                ++next;
            } else {
                next += static_cast<std::size_t>(sent);
            }
        }
        m_count = 0;
    }

private:
    /// One sendmmsg of the datagrams from `first` on; how many left, or -1.
    int SendFrom(SocketCalls& calls, int fd, std::size_t first);

    std::size_t m_length;
    std::size_t m_count = 0;
    std::vector<unsigned char> m_data;
    std::vector<NetAddress> m_to;
    std::vector<iovec> m_vectors;
    std::vector<unsigned char> m_control;  ///< kReplySourceControlBytes per datagram
    std::vector<mmsghdr> m_headers;
};
