// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A network namespace of the test's own: loopback only, with names from a hosts file and
/// a resolver that answers nothing, so no lookup made inside can leave the machine.

#include <string>
#include <vector>

class NetworkNamespace {
public:
    /// Creates namespace `name` (ip netns add), brings up its loopback interface and writes
    /// /etc/netns/`name`/resolv.conf, naming a loopback address where nothing listens, and
    /// /etc/netns/`name`/hosts with `hosts` and this machine's own name on 127.0.0.1.
    /// Everything is removed when the object goes. Needs root.
    NetworkNamespace(const std::string& name, const std::string& hosts);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool Ready() const { return m_ready; }
    std::string error;  ///< why it is not ready

    /// `argv` run inside the namespace (ip netns exec); the program keeps its PID.
    std::vector<std::string> Inside(const std::vector<std::string>& argv) const;
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    bool m_created = false;
    bool m_ready = false;
};

/// While it lives, sockets this thread creates belong to `ns`.
class ScopedNamespaceEntry {
public:
    explicit ScopedNamespaceEntry(const NetworkNamespace& ns);
    ~ScopedNamespaceEntry();
    ScopedNamespaceEntry(const ScopedNamespaceEntry&) = delete;
    ScopedNamespaceEntry& operator=(const ScopedNamespaceEntry&) = delete;

    bool Entered() const { return m_entered; }

private:
    int m_home = -1;  ///< the namespace this thread came from
    bool m_entered = false;
};
