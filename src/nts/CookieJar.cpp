// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieJar.h"

// Queues cookies: Add appends and Take removes from the front, so the oldest goes first.
void CookieJar::Add(NtsCookie cookie) {
    m_cookies.push_back(std::move(cookie));
    if (m_cookies.size() > kCapacity) m_cookies.pop_front();
}

std::optional<NtsCookie> CookieJar::Take() {
    if (m_cookies.empty()) return std::nullopt;
    NtsCookie cookie = std::move(m_cookies.front());
    m_cookies.pop_front();
    return cookie;
}

int CookieJar::PlaceholdersWanted() const {
    // The test comes first so that the unsigned subtraction cannot wrap; 5 cookies left give 2.
    return m_cookies.size() + 1 >= kCapacity ? 0 : static_cast<int>(kCapacity - m_cookies.size() - 1);
}
