// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Programs are started with posix_spawnp, their output goes to temporary files or to a descriptor
// of the caller, and the files are read back on demand. A positive m_pid means a child that has
// not been reaped yet; Finished, WaitForExit, Signal and Stop all go by it. Reaping sets it to -1,
// so no later signal can reach a process that was given the same PID.
extern char** environ;

namespace {

constexpr int kExitPollMs = 20;

/// A new empty file for a child's output; its descriptor, or -1.
int OutputFile(std::string& path) {
    char pattern[] = "/tmp/horalith-child-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) path = pattern;
    return fd;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ErrorOutput errors, int output) {
    // A copy of `output` is used so that the close below leaves the caller's descriptor open.
    const int out = output >= 0 ? dup(output) : OutputFile(m_outputPath);
    if (out < 0) return;
    const int err = errors == ErrorOutput::Apart ? OutputFile(m_errorsPath) : out;
    if (err < 0) {
        close(out);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // A failed spawn leaves the PID unspecified, so it is reset for Started() to be false.
    if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    // With joined output both names hold one descriptor, which must be closed only once.
    if (err != out) close(err);
}

ChildProcess::~ChildProcess() {
    Stop();
    for (const std::string& path : {m_outputPath, m_errorsPath})
        if (!path.empty()) unlink(path.c_str());
}

bool ChildProcess::Finished() {
    if (m_pid <= 0) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return true;
}

bool ChildProcess::WaitForExit(int timeoutMs) {
    // Only the sleeps are counted, in steps of 20 ms: a timeout of 50 sleeps up to three times, 60
    // ms.
    for (int waited = 0; waited < timeoutMs && !Finished(); waited += kExitPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kExitPollMs));
    return Finished();
}

std::string ChildProcess::Output() const { return ReadFile(m_outputPath); }

std::string ChildProcess::Errors() const { return ReadFile(m_errorsPath); }

void ChildProcess::Signal(int signal) {
    if (m_pid > 0) kill(m_pid, signal);
}

void ChildProcess::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    if (WaitForExit(2000)) return;
    kill(m_pid, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait ends; exitCode keeps its -1.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/horalith-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) m_path = pattern;
}

TempDir::~TempDir() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadFile(int fd) {
    std::string text;
    char block[4096];
    // pread leaves the file position alone, which a child writing through a copy of the descriptor
    // shares.
    for (ssize_t got; (got = pread(fd, block, sizeof block, static_cast<off_t>(text.size()))) > 0;)
        text.append(block, static_cast<std::size_t>(got));
    return text;
}
