// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The one request the answer fuzz target checks answers against: fixed keys and a fixed
/// identifier, so answers made for it once stay valid in the corpus.

#include <memory>

#include "nts/NtsRequest.h"

inline NtsRequestState NtsFuzzState() {
    auto keys = std::make_shared<NtsKeys>();
    NtsRequestState state;
    for (std::size_t i = 0; i < keys->c2s.size(); ++i) {
        keys->c2s[i] = static_cast<std::uint8_t>(i);
        keys->s2c[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    for (std::size_t i = 0; i < state.uniqueId.size(); ++i) state.uniqueId[i] = static_cast<std::uint8_t>(0x40 + i);
    state.keys = std::move(keys);
    return state;
}
