// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineRing.h"

void LineRing::Push(const std::string& line) {
    if (m_slots.empty()) return;
    if (m_count < m_slots.size()) {
        m_slots[(m_first + m_count++) % m_slots.size()].assign(line);
        return;
    }
    // Full: the oldest line's slot takes the new one and becomes the newest.
    m_slots[m_first].assign(line);
    m_first = (m_first + 1) % m_slots.size();
}
