// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The program's command line: horalith [options] [server...].

#include <QStringList>
#include <optional>
#include <string>

#include "cli/CheckStatus.h"
#include "run/RunSettings.h"

/// What a command line that is run asks for.
struct CommandLineOptions {
    RunSettings run;  ///< the servers, Repeat and Delay; the dialog's own values where not given
    bool query = false;     ///< press Query once the window is up
    bool terminal = false;  ///< no window: the log's lines go to standard output
    std::optional<std::string> recordPath;  ///< where the record is appended, when one is kept
    std::optional<CheckOptions> check;      ///< no window: a monitoring check of the servers
};

/// The exit status of a command line that is refused.
constexpr int kRefusedExitCode = 2;

struct CommandLine {
    enum class Outcome {
        Run,     ///< run with `options`
        Print,   ///< print `text` on standard output and end with `exitCode`
        Refuse,  ///< print `text` on standard error and end with `exitCode`
    };
    Outcome outcome = Outcome::Run;
    CommandLineOptions options;
    std::string text;
    int exitCode = 0;
};

/// The program's arguments, its name first.
QStringList ArgumentList(int argc, char** argv);

/// Reads `arguments` (the program's name first) without needing a display or an
/// application object. --help gives its text; --version the program's name and `version`
/// on one line, then `notice` (lines that each end in a newline). The servers are joined
/// by spaces into the one server text. Refused, in one line followed by the usage line: an
/// unknown option, a missing value.
/// Refused in one line, with the dialog's own message: a Repeat or Delay the dialog's
/// boxes would not take; a server whose port is not a number from 1 to 65535. Refused
/// too: a threshold that is not a number of seconds, 0 or more, and the check's own
/// options without --check. With --check every refusal is the check's UNKNOWN line on
/// standard output, with the exit status of UNKNOWN (3), as monitoring systems expect.
CommandLine ParseCommandLine(const QStringList& arguments, const char* version, const char* notice);
