// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"

namespace {

// Builds a network namespace with the ip command and takes it down again. The constructor adds the
// namespace, brings up loopback and writes its resolver files, stopping at the first failure with
// the reason in `error`. Inside gives child processes the ip netns exec prefix, which also puts
// those files in place of the ones in /etc. ScopedNamespaceEntry moves just the calling thread's
// network, so that thread still sees the machine's own /etc files.
constexpr int kIpCommandTimeoutMs = 10000;
/// A loopback address where no resolver listens: a lookup sent there fails at once.
constexpr const char* kDeadResolver = "127.0.0.53";

std::string NetnsFolder(const std::string& name) { return "/etc/netns/" + name; }

/// Runs `argv` to its end; its output when it fails, empty when it succeeds.
std::string Run(const std::vector<std::string>& argv) {
    ChildProcess command(argv);
    if (!command.WaitForExit(kIpCommandTimeoutMs)) return argv[0] + " did not end";
    // A command that fails without output still gets a text, because empty means success to the
    // callers.
    if (command.exitCode != 0) return command.Output().empty() ? argv[0] + " failed" : command.Output();
    return std::string();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // Flushed before the test so that a failed write shows in the stream's state.
    return static_cast<bool>(out.flush());
}

std::string HostName() {
    // Zeroed and filled to one byte less than its size, so the name stays terminated.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

NetworkNamespace::NetworkNamespace(const std::string& name, const std::string& hosts) : m_name(name) {
    error = Run({"ip", "netns", "add", name});
    if (!error.empty()) return;
    // Set as soon as the namespace exists, so a later failure still gets cleaned up. If the add
    // failed, the destructor leaves any namespace and folder of that name alone.
    m_created = true;
    error = Run({"ip", "-n", name, "link", "set", "lo", "up"});
    if (!error.empty()) return;
    // Not looked at, because a missing folder makes WriteFile fail below.
    std::error_code ignored;
    std::filesystem::create_directories(NetnsFolder(name), ignored);
    m_ready = WriteFile(NetnsFolder(name) + "/resolv.conf", std::string("nameserver ") + kDeadResolver + "\n") &&
              WriteFile(NetnsFolder(name) + "/hosts", "127.0.0.1 localhost " + HostName() + "\n" + hosts);
    if (!m_ready) error = "cannot write the files in " + NetnsFolder(name);
}

NetworkNamespace::~NetworkNamespace() {
    if (!m_created) return;
    std::error_code ignored;
    std::filesystem::remove_all(NetnsFolder(m_name), ignored);
    Run({"ip", "netns", "del", m_name});
}

std::vector<std::string> NetworkNamespace::Inside(const std::vector<std::string>& argv) const {
    std::vector<std::string> inside = {"ip", "netns", "exec", m_name};
    inside.insert(inside.end(), argv.begin(), argv.end());
    return inside;
}

ScopedNamespaceEntry::ScopedNamespaceEntry(const NetworkNamespace& ns) {
    // Network namespaces belong to threads, so this opens the calling thread's own and not the
    // main thread's.
    m_home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(("/var/run/netns/" + ns.Name()).c_str(), O_RDONLY | O_CLOEXEC);
    m_entered = m_home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) close(target);
}

ScopedNamespaceEntry::~ScopedNamespaceEntry() {
    // setns acts on the calling thread, so the object must be destroyed on the thread that made
    // it.
    if (m_entered) setns(m_home, CLONE_NEWNET);
    if (m_home >= 0) close(m_home);
}
