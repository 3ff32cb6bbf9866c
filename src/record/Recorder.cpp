// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/WriteAll.h"

namespace {

constexpr mode_t kNewFileMode = 0644;  // less what the umask takes away
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr const char* kReadOnly = "the file was made read-only";
constexpr const char* kRemoved = "the file was removed";
/// Held lines are written once they take this much, so a long batch is not kept whole.
constexpr std::size_t kHeldBytes = 64 * 1024;

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const std::string& path, std::string& error) {
    const std::string prefix = "cannot write the record to " + path + ": ";
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        error = prefix + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    const bool regular = S_ISREG(status.st_mode);
    // Root may open a file whose mode allows no writing; it is not written all the same,
    // as it would not be once it became read-only.
    if (regular && (status.st_mode & kAnyWrite) == 0) {
        error = prefix + "the file is read-only";
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(fd, path, regular));
}

Recorder::Recorder(int fd, std::string path, bool regular) : m_fd(fd), m_path(std::move(path)), m_regular(regular) {}

Recorder::~Recorder() { close(m_fd); }

void Recorder::MessageReceived(const ReportedMessage& message) { Write(NtpRecord(message)); }

void Recorder::NotNTPReceived(const ReportedDatagram& datagram) { Write(NonNtpRecord(datagram)); }

void Recorder::NtsExchanged(const NtsExchangeReport& exchange) { Write(NtsExchangeRecord(exchange)); }

void Recorder::NotReported(const LeftOut& leftOut) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    Write(NotReportedRecord(leftOut, now));
}

void Recorder::BatchEnds() {
    m_holding = false;
    WriteHeld();
}

void Recorder::End() {
    WriteHeld();
    if (m_leftOut > 0) WriteNotRecorded();
}

void Recorder::Write(std::string record) {
    if (!m_holding) {
        WriteNow(std::move(record));
        return;
    }
    m_held += record;
    m_held += '\n';
    m_heldEnds.push_back(m_held.size());
    if (m_held.size() >= kHeldBytes) WriteHeld();
}

void Recorder::WriteHeld() {
    std::size_t start = 0;  // where the first line not yet out starts
    std::size_t line = 0;   // and which it is
    if (!m_heldEnds.empty() && m_leftOut == 0 && !m_lineOpen && Refusal().empty()) {
        std::size_t written = 0;
        if (WriteAll(m_fd, m_held, written) == 0) line = m_heldEnds.size();
        while (line < m_heldEnds.size() && m_heldEnds[line] <= written) start = m_heldEnds[line++];
        if (line < m_heldEnds.size() && written > start) CutBack(written - start);
    }
    for (; line < m_heldEnds.size(); start = m_heldEnds[line++])
        WriteNow(m_held.substr(start, m_heldEnds[line] - start - 1));
    m_held.clear();
    m_heldEnds.clear();
}

void Recorder::WriteNow(std::string record) {
    std::string cause;
    // The count of the lines left out comes before the next line written.
    if ((m_leftOut == 0 || WriteNotRecorded()) && Append(std::move(record), cause)) return;
    if (m_leftOut == 0) {
        m_cause = cause;
        GetSystemTime(&m_since);
        std::fprintf(stderr,
                     "horalith: writing the record to %s failed: %s; the lines that cannot be written are "
                     "counted until it works again\n",
                     m_path.c_str(), cause.c_str());
    }
    ++m_leftOut;
    ++m_notRecorded;
}

bool Recorder::WriteNotRecorded() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    std::string cause;
    if (!Append(NotRecordedRecord(m_leftOut, m_cause, m_since, now), cause)) return false;
    m_leftOut = 0;
    return true;
}

bool Recorder::Append(std::string line, std::string& cause) {
    cause = Refusal();
    if (!cause.empty()) return false;
    if (m_lineOpen) line.insert(line.begin(), '\n');
    line += '\n';
    std::size_t written = 0;
    const int error = WriteAll(m_fd, line, written);
    if (error == 0) {
        m_lineOpen = false;
        return true;
    }
    cause = std::strerror(error);
    if (written > 0) CutBack(written);
    return false;
}

void Recorder::CutBack(std::size_t partial) {
    // Appending leaves the offset at the file's end, just after what went out.
    const off_t end = lseek(m_fd, 0, SEEK_CUR);
    const bool cut = m_regular && end >= 0 && ftruncate(m_fd, end - static_cast<off_t>(partial)) == 0;
    if (!cut) m_lineOpen = true;
}

std::string Recorder::Refusal() const {
    // A pipe or a device has no name to lose and no mode that stops the writer.
    if (!m_regular) return std::string();
    struct stat status {};
    if (fstat(m_fd, &status) != 0) return std::strerror(errno);
    if (status.st_nlink == 0) return kRemoved;
    if ((status.st_mode & kAnyWrite) == 0) return kReadOnly;
    return std::string();
}
