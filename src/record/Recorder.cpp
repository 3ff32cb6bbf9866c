// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t kNewFileMode = 0644;  // less what the umask takes away

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        error = "cannot write the record to " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(fd, path));
}

Recorder::Recorder(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

Recorder::~Recorder() { close(m_fd); }

void Recorder::MessageReceived(const ReportedMessage& message) { Write(NtpRecord(message)); }

void Recorder::NotNTPReceived(const ReportedDatagram& datagram) { Write(NonNtpRecord(datagram)); }

void Recorder::NotReported(const LeftOut& leftOut) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    Write(NotReportedRecord(leftOut, now));
}

void Recorder::Write(std::string record) {
    record += '\n';
    const char* rest = record.data();
    std::size_t left = record.size();
    while (left > 0) {
        const ssize_t written = write(m_fd, rest, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (!m_failed) std::fprintf(stderr, "horalith: writing the record to %s failed: %s\n", m_path.c_str(),
                                        std::strerror(errno));
            m_failed = true;
            return;
        }
        rest += written;
        left -= static_cast<std::size_t>(written);
    }
}
