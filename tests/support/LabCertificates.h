// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A certificate authority of the test's own and a server certificate it signed, made
/// with certtool, in a temporary folder removed when the object goes.

#include <string>

#include "ChildProcess.h"

class LabCertificates {
public:
    /// A server certificate with `name` as its common name and subject alternative name;
    /// with `expired`, one whose validity ended long ago.
    explicit LabCertificates(const std::string& name, bool expired = false);

    bool Ready() const { return m_ready; }
    std::string error;  ///< why it is not ready, with certtool's output

    std::string CaFile() const { return m_dir.path() + "/ca.pem"; }
    std::string KeyFile() const { return m_dir.path() + "/server-key.pem"; }
    std::string CertFile() const { return m_dir.path() + "/server.pem"; }

private:
    TempDir m_dir;
    bool m_ready = false;
};
