// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What one received datagram means: decided from its bytes, its sender and the run's
/// requests alone, without any I/O, so every rule can be tested from bytes. The rules on a
/// message's mode stand here and nowhere else.

#include "endpoint/SentRequests.h"
#include "platform/NetAddress.h"

/// Everything the engine and the report need to know about one datagram.
struct Decision {
    enum class Action {
        Drop,    ///< from the machine's own address, one of our own server messages, or a mode nobody hears
        NotNTP,  ///< a length NTP does not have: "Non NTP data received"
        Report,  ///< reported, not answered
        Reply,   ///< reported and answered with a message of `replyMode`
    };
    Action action = Action::Drop;
    /// Reply: a server reply to a client, a passive peer's reply to a symmetric-active one.
    int replyMode = 0;
    /// Report of a server-mode message: the request of the run it answers, if any. Only
    /// such a message is an answer.
    RequestMatch match;
};

/// The longest answer to an NTS request that is taken; the engine's buffer holds it whole.
constexpr int kMaxNtsAnswerLength = 1024;

/// What a datagram of `length` bytes at `data` from `from` means; `fromOwnAddress` when
/// `from` is one of the machine's own addresses, `sent` the run's requests. Reads at most
/// 48 bytes, and only when `length` is an NTP length; but a server-mode datagram longer
/// than 68 bytes (up to kMaxNtsAnswerLength) that answers an NTS request of the run and
/// holds whole extension fields is reported as that request's answer, read whole.
Decision Decide(const unsigned char* data, int length, const NetAddress& from, bool fromOwnAddress,
                const SentRequests& sent);
