// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportMailbox.h"

#include <utility>

ReportMailbox::ReportMailbox(std::size_t maxLines, std::size_t maxAnswers)
    : m_maxLines(maxLines), m_maxAnswers(maxAnswers) {
    m_contents.lines = LineRing(maxLines);
}

void ReportMailbox::PushLine(const std::string& line) {
    // Lines the log would push out again at once need not reach it: the ring keeps the latest.
    m_contents.lines.Push(line);
}

bool ReportMailbox::AddLine(std::string line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Asked before the push: the line itself makes the mailbox non-empty, and the result would
    // then be false every time.
    const bool announce = ToAnnounce();
    PushLine(line);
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

void ReportMailbox::Take(Contents& into, bool watch) {
    into.lines.Clear();
    // After the swap this ring is the one lines are pushed into, so it must have the mailbox's
    // capacity, whatever the caller passed in.
    if (into.lines.Capacity() != m_maxLines) into.lines = LineRing(m_maxLines);
    into.received = 0;
    into.unsent = 0;
    into.answers.clear();
    // The old contents are cleared before locking, so the reporting thread waits for no more than
    // the swap.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(into, m_contents);
    // `into` now holds what was taken. Taking nothing ends the watch even when `watch` is set, so
    // the next addition is announced again and does not wait for a refresh that may not come.
    m_watched = watch && !into.Empty();
}
