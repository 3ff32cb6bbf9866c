// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The test classes of the desktop program; each runs its tests and returns the number
/// that failed.

/// Where the run and graph tests start their chronyd, on port 123.
constexpr const char* kChronydAddress = "127.0.0.5";
/// The longest a test waits for a run's answers, ms.
constexpr int kRunTimeoutMs = 20000;

int RunDialogTests(int argc, char** argv);
int RunGraphTests(int argc, char** argv);
int RunLogTests(int argc, char** argv);
int RunLogViewTests(int argc, char** argv);
int RunNtsDialogTests(int argc, char** argv);
int RunPlotTests(int argc, char** argv);
int RunQueryRunTests(int argc, char** argv);
int RunStartupTests(int argc, char** argv);
