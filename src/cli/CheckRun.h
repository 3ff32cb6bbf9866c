// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Horalith as a monitoring check: a run in the terminal that prints only its verdict.

class dInterface;
struct CheckOptions;
struct RunSettings;

/// Runs `settings` on the running QCoreApplication's event loop as the terminal does, but
/// prints nothing but the check's output (CheckOutput) on standard output, and returns
/// its state as the exit status. The run ends as soon as every server has answered every
/// request, otherwise one Delay (at least a second) after the last request; SIGINT and
/// SIGTERM end it early with the verdict on what came. `record`, when given, is told of
/// every message.
int RunCheck(const RunSettings& settings, const CheckOptions& options, dInterface* record);
