// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A program the test starts, watches and stops by its PID.

#include <sys/types.h>

#include <string>
#include <vector>

/// Where a child's standard error goes: into the same file as its output, or a file of its own.
enum class ErrorOutput { WithOutput, Apart };

class ChildProcess {
public:
    /// Starts `argv` with its standard output (and error) going to files of its own, or its
    /// standard output to a copy of `output` when that is given (Output() is then empty).
    explicit ChildProcess(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::WithOutput,
                          int output = -1);
    /// Stops the program if it still runs (SIGTERM, then SIGKILL) and removes its output.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    /// True once the program has ended; `exitCode` is its exit status (-1 if killed).
    bool Finished();
    /// Waits up to `timeoutMs` for the program to end; Finished().
    bool WaitForExit(int timeoutMs);
    int exitCode = -1;
    /// What the program wrote so far: its output, with its errors unless they go apart.
    std::string Output() const;
    /// What the program wrote to standard error so far, when it goes apart.
    std::string Errors() const;
    /// Sends `signal` to the program while it runs.
    void Signal(int signal);
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_outputPath;
    std::string m_errorsPath;
};

/// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// The whole content of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
/// The whole content of the open file `fd`, read from its start, whatever names it still has.
std::string ReadFile(int fd);
