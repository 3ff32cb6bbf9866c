// SPDX-License-Identifier: GPL-3.0-or-later
#include "GivenServers.h"

// Clears the names under the same lock that raises the run number, so no reader can pair the new
// number with the last run's servers.
unsigned GivenServers::Begin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_given.clear();
    return ++m_run;
}

void GivenServers::Name(unsigned run, std::vector<std::string> given) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (run == m_run) m_given = std::move(given);
}

bool GivenServers::Given(unsigned run, int index, std::string& given) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Index -1, which marks a request outside a run, fails here, as does any index until Name has
    // been called.
    if (run != m_run || index < 0 || static_cast<std::size_t>(index) >= m_given.size()) return false;
    given = m_given[static_cast<std::size_t>(index)];
    return true;
}

std::size_t GivenServers::Count(unsigned run) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return run == m_run ? m_given.size() : 0;
}
