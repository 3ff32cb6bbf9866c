// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The client requests of the current run that no answer has matched yet.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ntp/NTPPacket.h"
#include "platform/NetAddress.h"

/// Requests the table remembers at most: far more than a run has unanswered at once.
constexpr std::size_t kRememberedRequests = 4096;

/// Where each request went, the transmit timestamp it carried and the server of the run it
/// was for. An answer matches the request whose address and port it came from and whose transmit
/// timestamp it echoes as its originate timestamp; each request is matched once. Allocated
/// once: remembering and matching never allocate. When full, the oldest request is forgotten.
class SentRequests {
public:
    explicit SentRequests(std::size_t capacity = kRememberedRequests);

    void Remember(const NetAddress& to, const NTPTimestamp& transmit, int server);
    /// The server of the request that a message from `from` with `originate` answers, which
    /// is forgotten now; -1 when it answers none.
    int Match(const NetAddress& from, const NTPTimestamp& originate);
    void Clear();

private:
    struct Request {
        NetAddress to;
        int server = -1;  ///< -1: an empty slot
    };

    /// The timestamps apart from the rest, so a match scans one small array.
    std::vector<std::uint64_t> m_transmits;
    std::vector<Request> m_requests;
    std::size_t m_next = 0;  ///< the slot the next request takes
    std::size_t m_used = 0;  ///< slots written since the last Clear, at most all
};
