// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The client requests of the current run that can still be answered.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "ntp/NTPPacket.h"
#include "nts/NtsRequest.h"
#include "platform/NetAddress.h"

/// The request of a run that a server-mode message answers.
struct RequestMatch {
    unsigned run = 0;            ///< the run's number
    int server = -1;             ///< the index of the request's server in the run; -1: answers none
    std::uint64_t transmit = 0;  ///< the request's transmit timestamp, as its bytes
    bool nts = false;            ///< the request went over NTS: its answer must be checked
    bool Answers() const { return server >= 0; }
};

/// Where each request of a run went, the transmit timestamp it carried and the server of the
/// run it was for, keyed by that timestamp: no two requests held carry the same one. An
/// answer matches the request whose address and port it came from and whose transmit timestamp it
/// echoes as its originate timestamp; each request is answered once. A request can be
/// answered until the run ends or its answer window is over; the table holds every such
/// request, however many servers the run has.
class SentRequests {
public:
    using Clock = std::chrono::steady_clock;

    /// Run `run` starts: the requests of earlier runs answer nothing from now on, and a
    /// request can be answered for `window` after it left.
    void Begin(unsigned run, Clock::duration window);
    unsigned Run() const { return m_run; }

    /// Whether a request held now carries `transmit`.
    bool Holds(const NTPTimestamp& transmit) const;
    /// A request to `to` for server `server` of the run, carrying `transmit`, left at `at`;
    /// `nts` for an NTS request.
    void Remember(const NetAddress& to, const NTPTimestamp& transmit, int server, Clock::time_point at,
                  std::optional<NtsRequestState> nts = std::nullopt);
    /// The request that a message from `from` with `originate` answers; none when it answers
    /// no request held. Changes nothing.
    RequestMatch Find(const NetAddress& from, const NTPTimestamp& originate) const;
    /// The NTS state of the request `match` found; none for a plain request.
    const NtsRequestState* NtsOf(const RequestMatch& match) const;
    /// The request `match` found is answered: it answers nothing more.
    void Answered(const RequestMatch& match);

    std::size_t Size() const { return m_requests.size(); }

private:
    struct Request {
        NetAddress to;
        int server;
        Clock::time_point sentAt;
        std::optional<NtsRequestState> nts;
    };
    struct Sent {
        Clock::time_point at;
        std::uint64_t transmit;
    };

    /// Forgets the requests whose answer window is over at `now`.
    void Expire(Clock::time_point now);

    unsigned m_run = 0;
    Clock::duration m_window{};
    std::unordered_map<std::uint64_t, Request> m_requests;
    std::deque<Sent> m_order;  ///< every request remembered, oldest first, answered or not
};
