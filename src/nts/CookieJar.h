// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The cookies of one key exchange: each goes into one request only, oldest first.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

using NtsCookie = std::vector<std::uint8_t>;

class CookieJar {
public:
    /// As many as a server hands out in one exchange; more are not kept.
    static constexpr std::size_t kCapacity = 8;

    /// Keeps `cookie`; when the jar is full the oldest goes.
    void Add(NtsCookie cookie);
    /// The oldest cookie, taken out of the jar; none when it is empty: the key exchange
    /// must run again before the next request.
    std::optional<NtsCookie> Take();
    std::size_t Size() const { return m_cookies.size(); }
    bool Empty() const { return m_cookies.empty(); }
    /// The placeholders a request that has just taken its cookie should carry, so that its
    /// answer fills the jar again: one new cookie comes for the one used, one more for each
    /// placeholder.
    int PlaceholdersWanted() const;

private:
    std::deque<NtsCookie> m_cookies;
};
