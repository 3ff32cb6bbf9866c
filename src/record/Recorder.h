// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The record: a file that gets one JSON line per reported message, as it happens.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "endpoint/dInterface.h"
#include "platform/SystemTime.h"
#include "record/MessageRecord.h"

/// Appends the record of each message the endpoint reports, of each datagram it shows as
/// not NTP, and of each count of datagrams left out of the report, to a file, one line
/// each, written out at once, or those of a batch of the report when it ends (and every
/// 64 KiB within it) with one write. The file is never truncated: what it held stays
/// before the new lines.
///
/// Each line is written whole or not at all: what a write that failed part way left is
/// cut off again, so the file always ends at a line's end. A line that cannot be written
/// (the disk is full, the file was removed or made read-only) is counted; standard error
/// says why once, when writing starts to fail, and the first line written once it works
/// again says how many lines were left out and why (NotRecordedRecord).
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
    void NtsExchanged(const NtsExchangeReport& exchange) override;
    void BatchBegins() override { m_holding = true; }
    void BatchEnds() override;

    /// Called once the endpoint no longer reports: when lines were left out and writing
    /// works again by now, the line that says so is written.
    void End();
    /// The lines that could not be written over the record's whole life. Read it once the
    /// endpoint no longer reports.
    std::uint64_t NotRecorded() const { return m_notRecorded; }
    const std::string& Path() const { return m_path; }

private:
    Recorder(int fd, std::string path, bool regular);
    /// Appends `record` now, or holds it until the batch ends.
    void Write(std::string record);
    /// Appends `record`, or counts it when it cannot be written.
    void WriteNow(std::string record);
    /// Appends the lines held, with one write when it goes through whole; otherwise those
    /// that did not go out whole are written (or counted) one by one.
    void WriteHeld();
    /// Writes the line of the lines left out since writing failed; whether it went.
    bool WriteNotRecorded();
    /// Appends `line` and its newline whole, or nothing of them; `cause` says why not.
    bool Append(std::string line, std::string& cause);
    /// After a failed write that got `partial` bytes of a line out: they are cut off again,
    /// or the next line starts on a new one.
    void CutBack(std::size_t partial);
    /// Why no line may be written now although a write would go through: the file was
    /// removed, or made read-only. Empty when it may.
    std::string Refusal() const;

    int m_fd;
    std::string m_path;
    bool m_regular;  ///< a regular file: it can be removed, made read-only and cut back
    /// A failed write left part of a line that could not be cut off: the next line starts
    /// on a new one.
    bool m_lineOpen = false;
    std::uint64_t m_notRecorded = 0;
    std::uint64_t m_leftOut = 0;  ///< lines not written since writing failed, not yet said in the file
    std::string m_cause;          ///< why writing failed first since it last worked
    SYSTEMTIME m_since;           ///< when it did
    bool m_holding = false;       ///< within a batch: lines are held until it ends
    std::string m_held;           ///< the lines held, each with its newline
    std::vector<std::size_t> m_heldEnds;  ///< where each held line ends in m_held
};
