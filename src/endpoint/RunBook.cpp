// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunBook.h"

#include <algorithm>
#include <cstdint>
#include <utility>

RunBook::RunBook(unsigned runNumber, std::vector<std::string> servers, UINT delay, Names resolved)
    : number(runNumber),
      given(std::move(servers)),
      delayMs(delay),
      names(std::move(resolved)),
      m_answers(given.size()) {}

std::chrono::milliseconds QueryPatience(UINT delayMs) {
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

void RunBook::CountAnswer(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < m_answers.size())
        m_answers[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t RunBook::Answers(std::size_t index) const {
    return index < m_answers.size() ? m_answers[index].load(std::memory_order_relaxed) : 0;
}

std::uint64_t RunBook::Answers() const {
    std::uint64_t answers = 0;
    for (const std::atomic<std::uint64_t>& server : m_answers) answers += server.load(std::memory_order_relaxed);
    return answers;
}
