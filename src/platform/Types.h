// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The handful of integer types and result values the rest of the program is written in.

#include <cstdint>

using DWORD = std::uint32_t;  ///< 32-bit unsigned; IPv4 addresses are kept in network byte order
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using BOOL = int;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

constexpr int SOCKET_ERROR = -1;
constexpr int INVALID_SOCKET = -1;
