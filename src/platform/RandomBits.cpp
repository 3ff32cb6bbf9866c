// SPDX-License-Identifier: GPL-3.0-or-later
#include "RandomBits.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

std::uint32_t RandomBits::Below(std::uint32_t bound) {
    // Words at or above the largest multiple of `bound` are drawn again, so no value is
    // more likely than another.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        const std::uint32_t word = Next();
        if (word < limit) return word % bound;
    }
}

std::uint32_t RandomBits::Next() {
    if (m_used == m_block.size()) {
        auto* bytes = reinterpret_cast<unsigned char*>(m_block.data());
        std::size_t filled = 0;
        while (filled < sizeof m_block) {
            const ssize_t got = getrandom(bytes + filled, sizeof m_block - filled, 0);
            if (got > 0) {
                filled += static_cast<std::size_t>(got);
            } else if (errno != EINTR) {
                // The kernel's source cannot fail once the system has booted; without it
                // requests could be forged, so the program stops rather than go on guessable.
                std::abort();
            }
        }
        m_used = 0;
    }
    return m_block[m_used++];
}
