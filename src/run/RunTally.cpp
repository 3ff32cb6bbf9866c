// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunTally.h"

// Feeds each answer's offset and delay to separate statistics, whose counts stay equal.
void RunTally::Reset() { *this = RunTally(); }

void RunTally::Add(const OffsetAndDelay& figures) {
    m_offsets.Add(figures.offset);
    m_delays.Add(figures.delay);
}
