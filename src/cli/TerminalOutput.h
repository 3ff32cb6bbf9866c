// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Standard output of a program that must not lose a line without saying so.

#include <mutex>
#include <string>

/// The exit status when a line could not be written to standard output or to the record.
constexpr int kNotWrittenExitCode = 3;

/// Writes `text` to standard output. 0 when all of it went; otherwise, as GNU tools do,
/// one line on standard error ("horalith: write error: CAUSE") and kNotWrittenExitCode.
int PrintOrSayWhyNot(const std::string& text);

/// The standard output of a terminal run, from any thread. Each text leaves whole with one
/// call, so lines from two threads never interleave. When standard output fails (a pipe
/// closed by its reader, a full disk), standard error says so once and nothing more is
/// written to standard output; the run goes on.
class TerminalOutput {
public:
    /// Writes `text` and a newline unless standard output has failed.
    void Print(std::string text);
    /// The report is over: what is printed from now on, the summary, goes to standard
    /// error once standard output has failed, so that it is not lost.
    void ReportEnded();
    /// Whether standard output failed.
    bool Failed() const;

private:
    mutable std::mutex m_mutex;
    bool m_failed = false;        ///< guarded by m_mutex
    bool m_reportEnded = false;   ///< guarded by m_mutex
};
