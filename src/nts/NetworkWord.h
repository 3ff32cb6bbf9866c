// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The 16-bit words that NTS records and extension fields are built of.

#include <cstdint>

/// The word in network byte order at `bytes`.
inline std::uint16_t NetworkWord(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}
