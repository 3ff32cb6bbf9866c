// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chronyd.h"

#include "platform/NetAddress.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "NetworkNamespace.h"

// A chronyd is configured in a temporary folder, started as a child process and then probed with
// real NTP requests until it answers. The probe opens a socket of its own for each request and
// counts a reply of at least 48 bytes, the length of an NTP header, as an answer. If a step of the
// start fails, `error` says why and Running() stays false.
bool AnswersNTP(const std::string& address, unsigned short port, int timeoutMs) {
    NetAddress to;
    if (!NetAddress::Parse(address, to)) return false;
    to.SetPort(port);
    const int fd = socket(to.Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unsigned char request[48] = {0x1B};
    request[40] = 0xE0;  // any non-zero transmit time
    bool answered = false;
    if (sendto(fd, request, sizeof request, 0, to.Sockaddr(), to.Length()) == sizeof request) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) == 1) {
            unsigned char reply[1024];
            answered = recv(fd, reply, sizeof reply, 0) >= 48;
        }
    }
    close(fd);
    return answered;
}

ChronydServer::ChronydServer(const std::string& address, unsigned short port, const NetworkNamespace* ns,
                             const std::string& extraConfig) {
    if (m_dir.path().empty()) {
        error = "no temporary folder";
        return;
    }
    const std::string config = m_dir.path() + "/chrony.conf";
    const bool ipv6 = address.find(':') != std::string::npos;
    {
        // The block closes the stream, so the whole configuration is on disk before chronyd reads
        // it.
        std::ofstream out(config);
        out << "port " << port << "\n"
            << "bindaddress " << address << "\n"
            << (ipv6 ? "allow ::/0\n" : "allow 127.0.0.0/8\n")
            << "local stratum 8\n"
            << "cmdport 0\n"
            << "driftfile " << m_dir.path() << "/drift\n"
            << "pidfile " << m_dir.path() << "/chronyd.pid\n"
            << "logdir " << m_dir.path() << "\n"
            << extraConfig;
    }
    // An IPv6 server takes no IPv4 socket at all, so it holds no IPv4 port.
    std::vector<std::string> command = {"chronyd", "-d", "-x", "-u", "root", "-f", config};
    if (ipv6) command.push_back("-6");
    m_process = std::make_unique<ChildProcess>(ns != nullptr ? ns->Inside(command) : command);
    if (!m_process->Started()) {
        error = "chronyd could not be started";
        return;
    }
    // Up to 50 probes of 200 ms give chronyd about 10 seconds; if it exits early, the loop ends at
    // once.
    for (int attempt = 0; attempt < 50 && !m_running; ++attempt) {
        if (m_process->Finished()) break;
        // Made anew for each probe and gone at the end of the pass, so the calling thread is not
        // kept inside the namespace.
        std::optional<ScopedNamespaceEntry> inside;
        if (ns != nullptr) inside.emplace(*ns);
        m_running = AnswersNTP(address, port, 200);
    }
    if (!m_running) error = "chronyd does not answer: " + m_process->Output();
}

// m_process is declared after m_dir and so goes first: chronyd is stopped before its folder is
// removed.
ChronydServer::~ChronydServer() = default;
