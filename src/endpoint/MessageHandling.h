// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What happens to one received datagram: decided from its bytes and sender alone, without
/// any I/O, so every rule can be tested from bytes.

enum class Handling {
    Drop,       ///< from the machine's own address, or a mode that is neither reported nor answered
    NotNTP,     ///< a length NTP does not have: "Non NTP data received"
    Report,     ///< reported, not answered
    Answer,     ///< reported and answered: client (server reply) or symmetric active (passive reply)
};

/// How a datagram of `length` bytes at `data` is handled; `fromOwnAddress` when it came
/// from one of the machine's own addresses. Reads at most 48 bytes, and only when `length`
/// is an NTP length.
Handling HandleMessage(const unsigned char* data, int length, bool fromOwnAddress);
