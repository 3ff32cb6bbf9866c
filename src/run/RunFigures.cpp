// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFigures.h"

#include <utility>

// Keeps one run's tally under a mutex: Start sets the run number, Fix and Count ignore what
// carries another, and TakeMatched brings in the book's answer counts before a reading.
void RunFigures::Start(unsigned number) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_number = number;
    m_book.reset();
    m_whole.Reset();
    m_servers.Reset();
}

void RunFigures::Fix(std::shared_ptr<const RunBook> book) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (book != nullptr && book->number == m_number) m_book = std::move(book);
}

bool RunFigures::Count(unsigned run, int server, const OffsetAndDelay& figures) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without the test for 0, run 0 would match after Start(0).
    if (server < 0 || m_number == 0 || run != m_number) return false;
    m_whole.Add(figures);
    m_servers.Add(static_cast<std::size_t>(server), figures);
    return true;
}

// Read calls this with m_mutex held; locking it again here would deadlock.
void RunFigures::TakeMatched() const {
    if (m_book == nullptr) return;
    m_whole.Matched(m_book->Answers());
    for (std::size_t server = 0; server < m_book->given.size(); ++server)
        m_servers.Matched(server, m_book->Answers(server));
}

std::size_t RunFigures::Bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_servers.Bytes();
}
