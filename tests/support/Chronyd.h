// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A real chronyd serving NTP on a loopback address and port of the test's choosing.

#include <memory>
#include <string>

#include "ChildProcess.h"

class NetworkNamespace;

class ChronydServer {
public:
    /// Starts chronyd (stratum 8 from its local clock, never touching the system clock) and
    /// waits until it answers an NTP request. Stopped by its PID when the object goes.
    /// With `ns` it runs, and is asked, inside that namespace. `extraConfig` is added to its
    /// configuration as it stands (lines ending in newlines).
    ChronydServer(const std::string& address, unsigned short port, const NetworkNamespace* ns = nullptr,
                  const std::string& extraConfig = std::string());
    ~ChronydServer();

    bool Running() const { return m_running; }
    std::string error;  ///< why it is not running, with chronyd's own output

private:
    TempDir m_dir;
    std::unique_ptr<ChildProcess> m_process;
    bool m_running = false;
};

/// Sends one NTP client request to `address`:`port` and waits up to `timeoutMs` for any
/// answer. Blocks; for probing peers that run in
/// other processes.
bool AnswersNTP(const std::string& address, unsigned short port, int timeoutMs);
