// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportMailbox.h"

#include <utility>

void ReportMailbox::PushLine(std::string line) {
    m_contents.lines.push_back(std::move(line));
    // Lines the log would push out again at once need not reach it.
    if (m_contents.lines.size() > m_maxLines) m_contents.lines.pop_front();
}

bool ReportMailbox::AddLine(std::string line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool announce = ToAnnounce();
    PushLine(std::move(line));
    return announce;
}

bool ReportMailbox::AddMessage(const ReportedMessage& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool announce = ToAnnounce();
    for (const std::string& line : message.lines) PushLine(line);
    ++m_contents.received;
    if (message.request.Answers() && m_contents.answers.size() < m_maxAnswers)
        m_contents.answers.push_back(Answer{message.request.run, message.request.server, message.figures});
    return announce;
}

bool ReportMailbox::AddCount(std::uint64_t messages) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool announce = ToAnnounce();
    m_contents.received += messages;
    return announce;
}

bool ReportMailbox::AddUnsent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool announce = ToAnnounce();
    ++m_contents.unsent;
    return announce;
}

ReportMailbox::Contents ReportMailbox::Take(bool watch) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Contents taken;
    std::swap(taken, m_contents);
    m_watched = watch && !taken.Empty();
    return taken;
}
