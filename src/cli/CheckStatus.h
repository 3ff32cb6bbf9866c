// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The verdict of a monitoring check: one status line with performance data, a line for
/// each server when there are several, and the state as the exit status, as monitoring
/// systems read them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ntp/NTPPacket.h"

/// The states, numbered as the exit status gives them.
enum class CheckState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

/// What the check is asked to judge.
struct CheckOptions {
    std::optional<double> warning;   ///< seconds the absolute offset may reach before WARNING
    std::optional<double> critical;  ///< and before CRITICAL
    bool unknownIfNoAnswer = false;  ///< a server without an answer is UNKNOWN, not CRITICAL
};

/// What a run learnt of one server.
struct ServerObservation {
    std::string label;       ///< how the run names it
    std::size_t sent = 0;    ///< requests sent to it
    std::size_t answers = 0; ///< answers that matched them
    double offset = 0;       ///< seconds: the median offset of its answers
    std::optional<NTPPacket> lastAnswer;  ///< the header of its last answer
    bool unresolved = false; ///< its name does not resolve
};

/// The verdict on one server: its state and a sentence that names it and says why.
struct ServerVerdict {
    CheckState state = CheckState::Ok;
    std::string sentence;
};

ServerVerdict Judge(const ServerObservation& server, const CheckOptions& options);

struct CheckResult {
    CheckState state = CheckState::Ok;
    std::string output;  ///< every line, each ending in a newline
};

/// The check's output for `servers` (at least one): "NTP STATE: sentence|perfdata" of the
/// worst server (CRITICAL before WARNING before UNKNOWN before OK, then the largest
/// absolute offset), followed by ", worst of N servers" when there are several, and then
/// "STATE: sentence" for each of them. The
/// perfdata gives each server's offset in seconds with the thresholds: "offset=..." for
/// one server, "offset_LABEL=..." for each of several; "U" for a server without an answer
/// or whose answer cannot be trusted.
CheckResult CheckOutput(const std::vector<ServerObservation>& servers, const CheckOptions& options);

/// The line of a check that cannot be made: "NTP UNKNOWN: `reason`" and a newline.
std::string UnknownLine(const std::string& reason);
