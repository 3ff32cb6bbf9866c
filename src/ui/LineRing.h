// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The latest lines of a stream.

#include <cstddef>
#include <string>
#include <vector>

/// At most `capacity` lines, the oldest first; a line beyond them pushes the oldest out.
/// The slots keep their room, so once each has held a line as long as the next, adding
/// and clearing allocate nothing.
class LineRing {
public:
    explicit LineRing(std::size_t capacity = 0) : m_slots(capacity) {}

    std::size_t Capacity() const { return m_slots.size(); }
    std::size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    /// Line `i`, 0 the oldest.
    const std::string& operator[](std::size_t i) const { return m_slots[(m_first + i) % m_slots.size()]; }

    void Push(const std::string& line);
    /// Forgets every line, keeping the room.
    void Clear() {
        m_first = 0;
        m_count = 0;
    }

private:
    std::vector<std::string> m_slots;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};
