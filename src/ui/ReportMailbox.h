// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the report leaves for the dialog between two refreshes of the screen.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "endpoint/ReportedMessage.h"
#include "ui/LineRing.h"

/// Filled from the report's thread, emptied by the dialog's refresh. Bounded: it keeps no
/// more lines than the log can show, and the figures of at most `maxAnswers` answers; an
/// answer beyond them is counted as received but not plotted. While the dialog watches it
/// (it refreshes again soon by itself), what comes need not be announced.
class ReportMailbox {
public:
    ReportMailbox(std::size_t maxLines, std::size_t maxAnswers);

    /// An answer: the request of a run it answers, and its figures.
    struct Answer {
        unsigned run = 0;
        int server = -1;
        OffsetAndDelay figures{};
    };

    struct Contents {
        LineRing lines;                 ///< oldest first
        std::uint64_t received = 0;     ///< messages counted
        std::uint64_t unsent = 0;       ///< requests the system refused to send
        std::vector<Answer> answers;
        bool Empty() const { return lines.Empty() && received == 0 && unsent == 0 && answers.empty(); }
    };

    /// Each returns true when the mailbox was empty before and is not watched, so its
    /// owner is told once, and only when it would not look by itself.
    bool AddLine(std::string line);
    bool AddMessage(const ReportedMessage& message);
    /// `messages` counted without lines of their own.
    bool AddCount(std::uint64_t messages);
    /// A request the system refused to send.
    bool AddUnsent();

    /// Puts everything left since the last Take into `into`, whose contents are dropped,
    /// and empties the mailbox; the room of each is kept for the other. With `watch`, when
    /// it took anything, the owner looks again soon by itself until its next Take.
    void Take(Contents& into, bool watch = false);

private:
    /// Whether an addition is to be announced; under the lock, before it.
    bool ToAnnounce() const { return m_contents.Empty() && !m_watched; }
    void PushLine(const std::string& line);

    std::size_t m_maxLines;
    std::size_t m_maxAnswers;
    std::mutex m_mutex;
    Contents m_contents;     ///< guarded by m_mutex
    bool m_watched = false;  ///< guarded by m_mutex
};
