// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What the report gets about NTS: the outcome of a key exchange, and whether an answer to
/// an NTS request holds. Made on the engine's thread, shared read-only from then on.

#include <time.h>

#include <string>
#include <vector>

#include "nts/KeOutcome.h"
#include "nts/NtsAnswer.h"

/// The cause (beside errno's) of a request given up because its server's key exchange failed.
constexpr int kNoKeyExchange = -1;

/// Which settings the next run's requests go with.
struct NtsSettings {
    bool on = false;           ///< every server of the run is asked over NTS
    std::string caFile;        ///< PEM certificates trusted beside the system's store; none when empty
    unsigned short port = 4460;  ///< the key exchange port
};

/// One key exchange, as the log, the terminal and the record show it.
struct NtsExchangeReport {
    timespec time{};      ///< UTC, when it ended
    std::string line;     ///< KeLine: "NTS-KE host:port: ..."
    KeOutcome outcome;    ///< its figures, without the keys
};

/// An answer to an NTS request: the line after the report's seven, the extension fields
/// it carried, and the record's `nts` object.
struct NtsAnswerReport {
    std::string line;                 ///< "NTS: authenticated, ..." or "NTS: not authenticated: ..."
    std::vector<std::string> fields;  ///< one line per extension field
    NtsAnswerRecord record;
};
