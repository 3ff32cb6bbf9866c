// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The record: a file that gets one JSON line per reported message, as it happens.

#include <memory>
#include <string>

#include "endpoint/dInterface.h"
#include "record/MessageRecord.h"

/// Appends the record of each message the endpoint reports, of each datagram it shows as
/// not NTP, and of each count of datagrams left out of the report, to a file, one line
/// each, written out at once. The file is never truncated: what it held stays before the
/// new lines.
class Recorder : public dInterface {
public:
    /// Opens `path` for appending, creating it when it is missing. Null when it cannot be
    /// written; `error` then says why in one line.
    static std::unique_ptr<Recorder> Open(const std::string& path, std::string& error);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Lines that stand alone are the log's, not the record's.
    void ShowText(std::string) override {}
    void MessageReceived(const ReportedMessage& message) override;
    void NotNTPReceived(const ReportedDatagram& datagram) override;
    void NotReported(const LeftOut& leftOut) override;

private:
    Recorder(int fd, std::string path);
    /// Writes `record` and its newline with one call, so lines never interleave; the
    /// first failure is reported on standard error, once.
    void Write(std::string record);

    int m_fd;
    std::string m_path;
    bool m_failed = false;
};
