// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Answers to NTS requests made as a server makes them, for tests that change them.

#include <cstdint>
#include <vector>

#include "nts/NtsRequest.h"

/// A server's answer (version 4, mode 4, stratum 2): the 48-byte header, `id` in a unique
/// identifier field, and an authenticator sealed with `s2c` that carries `cookies`, each
/// in a cookie field of its own.
std::vector<std::uint8_t> MakeNtsAnswer(const NtsUniqueId& id, const NtsKey& s2c, const std::vector<NtsCookie>& cookies);
