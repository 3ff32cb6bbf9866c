// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Every answer of a run as the graph keeps it, in a few bytes each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// One answer: when it came and its figures, in 16 bytes.
struct PlotAnswer {
    std::uint32_t milliseconds = 0;  ///< since the run's Query
    std::int32_t server = -1;        ///< the server whose request it answers; -1: none of the run's
    float offset = 0;                ///< ms
    float delay = 0;                 ///< ms
};
static_assert(sizeof(PlotAnswer) == 16, "an answer kept for the graph costs 16 bytes");

/// The answers in blocks of a fixed size. Growing never moves what is kept, so a long run
/// costs the window's thread no copying, and no more room than its answers and one block.
class AnswerStore {
public:
    void Clear();
    void Append(const PlotAnswer& answer);

    std::size_t Size() const { return m_size; }
    const PlotAnswer& operator[](std::size_t index) const { return m_blocks[index / kBlock][index % kBlock]; }
    /// The room the answers take, in bytes.
    std::size_t Bytes() const;

private:
    static constexpr std::size_t kBlock = 1024;
    std::vector<std::unique_ptr<PlotAnswer[]>> m_blocks;
    std::size_t m_size = 0;
};
