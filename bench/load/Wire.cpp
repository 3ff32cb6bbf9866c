// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wire.h"

#include <cstring>

namespace {

/// LI 0, VN 3, mode 3 (client).
constexpr unsigned char kClientVersion3 = 0x1B;
constexpr int kModeServer = 4;
constexpr std::size_t kOriginateOffset = 24;
constexpr std::size_t kTransmitOffset = 40;

void WriteBigEndian64(unsigned char* at, std::uint64_t value) {
    for (int i = 7; i >= 0; --i) {
        at[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

std::uint64_t ReadBigEndian64(const unsigned char* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | at[i];
    return value;
}

}  // namespace

void FillRequest(unsigned char* packet, std::uint64_t transmit) {
    std::memset(packet, 0, kRequestLength);
    packet[0] = kClientVersion3;
    WriteBigEndian64(packet + kTransmitOffset, transmit);
}

bool AnswerKey(const unsigned char* packet, std::size_t length, std::uint64_t& originate) {
    if (length < kRequestLength || (packet[0] & 7) != kModeServer) return false;
    originate = ReadBigEndian64(packet + kOriginateOffset);
    return true;
}
