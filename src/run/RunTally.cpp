// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunTally.h"

void RunTally::Reset() { *this = RunTally(); }

std::optional<OffsetAndDelay> RunTally::Count(const NTPPacket& header, const CNTPTime& t4) {
    if (Mode(header.li_vn_mode) != kModeServer) return std::nullopt;
    const OffsetAndDelay values = ComputeOffsetAndDelay(header, t4);
    m_offsets.Add(values.offset);
    m_delays.Add(values.delay);
    return values;
}
