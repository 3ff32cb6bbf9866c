// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the engine hands the report stage: fixed-size values, copied into a ring that
/// is allocated once; what NTS adds is shared, made only for key exchanges and NTS answers.

#include <time.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "endpoint/RunBook.h"
#include "endpoint/NtsReports.h"
#include "endpoint/SentRequests.h"
#include "ntp/NTPPacket.h"
#include "platform/NetAddress.h"
#include "time/NTPTime.h"

struct EngineEvent {
    enum class Kind : std::uint8_t {
        NoAddress,  ///< the request to server `match.server` of run `match.run` was given up: no address
        NotSent,    ///< the same, refused by the system for address `from` with cause `error`
        NotNTP,   ///< a datagram of a length NTP does not have
        Message,  ///< an NTP message to report
        LeftOut,  ///< datagrams left out while the queue was full
        NtsExchange,  ///< a key exchange ended
    };
    Kind kind = Kind::Message;
    int number = 0;              ///< Message: its number
    int length = 0;              ///< NotNTP, Message: bytes received
    NetAddress from;             ///< NotNTP, Message: the sender; NotSent: where the request was to go
    int error = 0;               ///< NotSent: the system's cause (errno)
    timespec arrival{};          ///< NotNTP, Message: UTC arrival
    CNTPTime t4;                 ///< Message: the arrival as the local clock reading T4
    bool fine = false;           ///< Message: T4 and our stamps to the nanosecond, not the millisecond
    NTPPacket header{};          ///< Message: the header as received
    RequestMatch match;          ///< Message: the request of the run it answers, if any; NoAddress: see there
    /// Message, NoAddress, NotSent: the run of `match`, when it is for a server of one.
    std::shared_ptr<const RunBook> book;
    /// Message: how long the report may wait for its names (its arrival plus the name wait).
    std::chrono::steady_clock::time_point namesBy{};
    std::uint64_t datagrams = 0;  ///< LeftOut: how many
    std::uint64_t messages = 0;   ///< LeftOut: of those, NTP messages
    /// Message: for an answer to an NTS request, whether it holds.
    std::shared_ptr<const NtsAnswerReport> ntsAnswer;
    std::shared_ptr<const NtsExchangeReport> ntsExchange;  ///< NtsExchange: its outcome
};
