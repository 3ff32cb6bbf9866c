// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Unpredictable numbers from the kernel's random source, read a block at a time.

#include <array>
#include <cstddef>
#include <cstdint>

/// Numbers no one outside the machine can guess. Not thread-safe: one owner.
class RandomBits {
public:
    /// A number in [0, `bound`), every value alike; `bound` > 0.
    std::uint32_t Below(std::uint32_t bound);

private:
    std::uint32_t Next();

    std::array<std::uint32_t, 64> m_block{};
    std::size_t m_used = 64;  ///< words of the block handed out
};
