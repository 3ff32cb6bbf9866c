// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotAnswers.h"

void AnswerStore::Clear() {
    m_blocks.clear();
    // clear() alone would keep the table's capacity, which Bytes() counts.
    m_blocks.shrink_to_fit();
    m_size = 0;
}

void AnswerStore::Append(const PlotAnswer& answer) {
    // Holds when every block is full or there is none: answer 1024 opens block 1 and takes its
    // slot 0.
    if (m_size == m_blocks.size() * kBlock) m_blocks.push_back(std::make_unique<PlotAnswer[]>(kBlock));
    m_blocks[m_size / kBlock][m_size % kBlock] = answer;
    ++m_size;
}

std::size_t AnswerStore::Bytes() const {
    return m_blocks.size() * kBlock * sizeof(PlotAnswer) + m_blocks.capacity() * sizeof(m_blocks[0]);
}
