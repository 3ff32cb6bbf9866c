// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Horalith without a window: the dialog's run in the terminal.

class Recorder;
struct RunSettings;

/// Runs `settings` on the running QCoreApplication's event loop and returns the exit
/// status. Every line the dialog's log would get goes to standard output as it comes, the
/// endpoint's set-up lines first. With servers, Repeat ticks go one Delay apart, the first
/// one Delay after the start, each sending one request to every server; one more Delay,
/// at least a second, waits for late answers; then the summary follows: with several
/// servers a line for each, then the line of the whole run. Without a server it only
/// listens. SIGINT and SIGTERM end it early with the summary. `record`, when given, is
/// told of every message, and the summary says how many of them it could not write. With
/// one server: 0 when there were at least as many answers (server-mode messages) as
/// requests; with several: 0 when every server answered every request sent to it; 1
/// otherwise, or when no socket can be created. Whatever the answers, kNotWrittenExitCode
/// when a line could not be written to standard output or to the record. Standard output
/// that fails stops the printing, not the run: the summary then goes to standard error.
int RunInTerminal(const RunSettings& settings, Recorder* record);
