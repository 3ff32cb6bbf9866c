// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the engine hands the report stage: fixed-size values, copied into a ring that
/// is allocated once.

#include <time.h>

#include <chrono>
#include <cstdint>

#include "ntp/NTPPacket.h"
#include "platform/NetAddress.h"
#include "time/NTPTime.h"

struct EngineEvent {
    enum class Kind : std::uint8_t {
        Line,     ///< a line that stands alone, `line`
        NotNTP,   ///< a datagram of a length NTP does not have
        Message,  ///< an NTP message to report
        LeftOut,  ///< datagrams left out while the queue was full
    };
    Kind kind = Kind::Line;
    const char* line = nullptr;  ///< Line: a text that lives as long as the program
    int number = 0;              ///< Message: its number
    int length = 0;              ///< NotNTP, Message: bytes received
    NetAddress from;             ///< NotNTP, Message: the sender
    timespec arrival{};          ///< NotNTP, Message: UTC arrival
    CNTPTime t4;                 ///< Message: the arrival as the local clock reading T4
    NTPPacket header{};          ///< Message: the header as received
    unsigned run = 0;            ///< Message: the run whose request it answers, with `server`
    int server = -1;             ///< Message: the index of that request's server in the run; -1: none
    /// Message: how long the report may wait for its names (its arrival plus the name wait).
    std::chrono::steady_clock::time_point namesBy{};
    std::uint64_t datagrams = 0;  ///< LeftOut: how many
    std::uint64_t messages = 0;   ///< LeftOut: of those, NTP messages
};
