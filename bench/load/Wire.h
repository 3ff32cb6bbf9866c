// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The two packets the load generator handles: the client request it sends and the
/// server answer it matches.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kRequestLength = 48;

/// Writes an NTP version 3 client request into `packet` (48 bytes): everything zero but
/// the first byte and the transmit timestamp, which is `transmit` and identifies it.
void FillRequest(unsigned char* packet, std::uint64_t transmit);

/// For a server answer of at least 48 bytes, its originate timestamp (the transmit
/// timestamp of the request it answers); false for anything else.
bool AnswerKey(const unsigned char* packet, std::size_t length, std::uint64_t& originate);
