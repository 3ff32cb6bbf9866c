#pragma once
/// A program the test starts, watches and stops by its PID.

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    /// Starts `argv` with its standard output and error going to a file of its own.
    explicit ChildProcess(const std::vector<std::string>& argv);
    /// Stops the program if it still runs (SIGTERM, then SIGKILL) and removes its output.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    /// True once the program has ended; `exitCode` is its exit status (-1 if killed).
    bool Finished();
    int exitCode = -1;
    /// What the program wrote so far.
    std::string Output() const;
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_outputPath;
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
