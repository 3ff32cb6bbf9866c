// SPDX-License-Identifier: GPL-3.0-or-later
// Horalith: an interactive NTP test tool. Started without arguments the program lives
// exactly as long as its dialog; its command line can fill the dialog, keep a record of
// the messages, or run it in the terminal without a window.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/CheckRun.h"
#include "cli/CommandLine.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalRun.h"
#include "record/Recorder.h"
#include "ui/HoralithApp.h"
#include "VersionInfo.h"

namespace {

/// True when Qt has somewhere to show a window.
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

/// Gives standard input, output and error that were closed at the start /dev/null, opened
/// for reading only: no file the program opens takes their place (the record would get the
/// terminal's lines), and writing to them still fails as it would have.
void HoldStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) close(held);
    }
}

/// The application object took the locale from the environment; numbers the program
/// writes keep their decimal point whatever the user's language.
void KeepDecimalPoint() { std::setlocale(LC_NUMERIC, "C"); }

/// `status` of a window that has closed, unless its record lost lines: then standard error
/// says how many, and the status says so.
int WithRecordStatus(int status, Recorder* record) {
    if (record == nullptr) return status;
    record->End();
    if (record->NotRecorded() == 0) return status;
    std::fprintf(stderr, "horalith: %" PRIu64 " messages not recorded in %s\n", record->NotRecorded(),
                 record->Path().c_str());
    return kNotWrittenExitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    HoldStandardDescriptors();
    const CommandLine command = ParseCommandLine(ArgumentList(argc, argv), kProductVersion, kVersionNotice);
    switch (command.outcome) {
        case CommandLine::Outcome::Print: {
            const int notWritten = PrintOrSayWhyNot(command.text);
            return notWritten != 0 ? notWritten : command.exitCode;
        }
        case CommandLine::Outcome::Refuse:
            std::fputs(command.text.c_str(), stderr);
            return command.exitCode;
        case CommandLine::Outcome::Run:
            break;
    }
    const CommandLineOptions& options = command.options;
    if (!options.terminal && !options.check && !HaveDisplay()) {
        std::fprintf(stderr, "horalith: no display to open its window on; without one run: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    // A reader that closes its pipe (the terminal's output, a record that is a FIFO) makes
    // writes fail, which is said and counted; it never ends the process.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<Recorder> record;
    if (options.recordPath) {
        std::string error;
        record = Recorder::Open(*options.recordPath, error);
        if (!record && options.check) {
            std::fputs(UnknownLine(error).c_str(), stdout);
            return static_cast<int>(CheckState::Unknown);
        }
        if (!record) {
            std::fprintf(stderr, "horalith: %s\n", error.c_str());
            return kRefusedExitCode;
        }
    }
    if (options.check) {
        QCoreApplication app(argc, argv);
        KeepDecimalPoint();
        return RunCheck(options.run, *options.check, record.get());
    }
    if (options.terminal) {
        QCoreApplication app(argc, argv);
        KeepDecimalPoint();
        return RunInTerminal(options.run, record.get());
    }
    QApplication app(argc, argv);
    KeepDecimalPoint();
    QApplication::setApplicationVersion(QString::fromLatin1(kProductVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("horalith"));
    CHoralithApp theApp(WindowStart{options.run, options.query, record.get()});
    theApp.InitInstance();
    return WithRecordStatus(theApp.ExitCode(), record.get());
}
