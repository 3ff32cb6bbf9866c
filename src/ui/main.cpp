// SPDX-License-Identifier: GPL-3.0-or-later
// Horalith: an interactive NTP test tool. Started without arguments the program lives
// exactly as long as its dialog; its command line can fill the dialog, keep a record of
// the messages, or run it in the terminal without a window.

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/CheckRun.h"
#include "cli/CommandLine.h"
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

/// The application object took the locale from the environment; numbers the program
/// writes keep their decimal point whatever the user's language.
void KeepDecimalPoint() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine command = ParseCommandLine(ArgumentList(argc, argv), kProductVersion, kVersionNotice);
    switch (command.outcome) {
        case CommandLine::Outcome::Print:
            std::fputs(command.text.c_str(), stdout);
            return command.exitCode;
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
    return theApp.ExitCode();
}
