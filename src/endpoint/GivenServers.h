// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The servers of the current query run as the user gave them.

#include <mutex>
#include <string>
#include <vector>

/// Written by the run's owner, read by the report stage to name the server a message
/// answers. Each run has a number; what belongs to an earlier one is not named.
class GivenServers {
public:
    /// A new run starts, with no servers named yet; its number.
    unsigned Begin();
    /// Names the servers of run `run`, by their index; ignored once a later run has begun.
    void Name(unsigned run, std::vector<std::string> given);
    /// Server `index` of run `run` as given; false when `run` is not the current run or
    /// has no such server.
    bool Given(unsigned run, int index, std::string& given) const;
    /// How many servers run `run` has; 0 when it is not the current run.
    std::size_t Count(unsigned run) const;

private:
    mutable std::mutex m_mutex;
    unsigned m_run = 0;               ///< guarded by m_mutex
    std::vector<std::string> m_given;  ///< guarded by m_mutex
};
