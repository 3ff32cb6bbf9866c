// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The tally of a query run: its answers and their figures, for the whole run and for each
/// of its servers.

#include <cstdint>
#include <memory>
#include <mutex>

#include "endpoint/ReportedMessage.h"
#include "endpoint/RunBook.h"
#include "run/RunTally.h"
#include "run/ServerTallies.h"

/// An answer is a message that answers a request of the run (AnsweredRequest, as the
/// engine matched it); an answer to an earlier run's request is none of this one's. The
/// dialog, the graph, the terminal's summary and the check all read this one tally. The
/// report counts on its thread while the run's owner reads on its own.
class RunFigures {
public:
    /// Run `number` starts (0: none, and nothing counts): everything counted is forgotten.
    void Start(unsigned number);
    /// The run's servers are fixed: the answers `book` counts as the engine matched them,
    /// some of which the report may have left out under a flood, are the answers from now
    /// on, while the figures come from those counted here.
    void Fix(std::shared_ptr<const RunBook> book);

    /// Counts an answer with `figures` to a request of run `run` to its server `server` (-1:
    /// it answers none, AnsweredRequest) when that is a request of this run; true then.
    bool Count(unsigned run, int server, const OffsetAndDelay& figures);

    /// Calls `read(whole, servers)` with the run's tally and each server's, the answers the
    /// engine matched taken in; nothing is counted meanwhile.
    template <typename Reader>
    auto Read(Reader read) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        TakeMatched();
        return read(static_cast<const RunTally&>(m_whole), static_cast<const ServerTallies&>(m_servers));
    }

    /// The room the servers' offsets take, in bytes.
    std::size_t Bytes() const;

private:
    void TakeMatched() const;

    mutable std::mutex m_mutex;
    unsigned m_number = 0;
    std::shared_ptr<const RunBook> m_book;
    mutable RunTally m_whole;
    mutable ServerTallies m_servers;
};
