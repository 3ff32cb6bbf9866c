// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunBook.h"

#include <algorithm>
#include <cstdint>

std::chrono::milliseconds RunBook::Patience() const {
    return std::chrono::milliseconds(std::max<UINT>(delayMs, kMinQueryPatienceMs));
}

std::chrono::milliseconds RunBook::AnswerWindow() const {
    return std::chrono::milliseconds(std::max<std::uint64_t>(2ULL * delayMs, kMinAnswerWindowMs));
}

bool RunBook::Given(int index, std::string& text) const {
    if (index < 0 || static_cast<std::size_t>(index) >= given.size()) return false;
    text = given[static_cast<std::size_t>(index)];
    return true;
}
