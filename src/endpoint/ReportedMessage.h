// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the report hands its readers: values, never references into the endpoint.

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>

#include "endpoint/NtsReports.h"
#include "ntp/MessageValues.h"
#include "ntp/NTPPacket.h"
#include "ntp/Report.h"
#include "platform/NetAddress.h"
#include "time/NTPTime.h"

/// The request of a query run that a message answers: it came from the address the
/// request went to and echoes its transmit timestamp, and no earlier message answered it.
/// Only a message that answers a request is an answer.
struct AnsweredRequest {
    unsigned run = 0;   ///< the run's number
    int server = -1;    ///< the index of the request's server in the run; -1: the message answers none
    std::string given;  ///< that server as the user gave it
    bool Answers() const { return server >= 0; }
};

/// One reported NTP message, with its names and figures worked out once and its lines.
struct ReportedMessage {
    int number = 0;         ///< the message number its first line shows
    timespec arrival{};     ///< UTC arrival: the kernel's stamp, or the clock read before the read
    NetAddress sender;      ///< address and port it came from
    int length = 0;         ///< bytes received, 48, 52 or 68, or more for an answer to an NTS request
    /// Host name, or the address's text; an answer to a run's request from another port than
    /// 123 adds ":port".
    std::string senderName;
    std::string referenceName;  ///< the reference id as "Refid=" shows it
    NTPPacket header{};
    MessageTimes times;  ///< its timestamps, decoded once, and T4, the local clock at arrival
    bool fine = false;   ///< taken with fine timestamps: its lines show microseconds
    OffsetAndDelay figures{};
    ReportLines lines;
    AnsweredRequest request;
    /// An answer to an NTS request: whether it holds (when not, `request` answers none),
    /// and its extension fields. None for any other message.
    std::shared_ptr<const NtsAnswerReport> nts;
};

/// A request of a run that the system refused to send: it is not counted as sent.
struct UnsentRequest {
    AnsweredRequest request;  ///< its run and server; `server` -1 for a request of no run
    NetAddress to;            ///< where it was to go
    int error = 0;            ///< the system's cause (errno)
};

/// A datagram shown as "Non NTP data received".
struct ReportedDatagram {
    timespec arrival{};
    NetAddress sender;
    int length = 0;
};

/// Datagrams the engine answered and counted while the report could not keep up, so they
/// were left out of it; `messages` of them were NTP messages.
struct LeftOut {
    std::uint64_t datagrams = 0;
    std::uint64_t messages = 0;
};
