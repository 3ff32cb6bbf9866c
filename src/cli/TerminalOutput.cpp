// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalOutput.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/WriteAll.h"

// Writes text to standard output through WriteAll and reports a failure on standard error.
// PrintOrSayWhyNot handles a single text, while TerminalOutput remembers the first failure under
// its mutex and leaves standard output alone from then on.
int PrintOrSayWhyNot(const std::string& text) {
    std::size_t written = 0;
    const int error = WriteAll(STDOUT_FILENO, text, written);
    if (error == 0) return 0;
    std::fprintf(stderr, "horalith: write error: %s\n", std::strerror(error));
    return kNotWrittenExitCode;
}

void TerminalOutput::Print(std::string text) {
    text += '\n';
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed) {
        std::size_t written = 0;
        const int error = WriteAll(STDOUT_FILENO, text, written);
        if (error == 0) return;
        m_failed = true;
        std::fprintf(stderr, "horalith: writing to standard output failed: %s; nothing more is printed there, the "
                             "run goes on\n",
                     std::strerror(error));
    }
    // The text whose own write has just failed gets here too, so a summary line that meets the
    // first failure still goes to standard error.
    if (m_reportEnded) std::fputs(text.c_str(), stderr);
}

void TerminalOutput::ReportEnded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reportEnded = true;
}

bool TerminalOutput::Failed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}
