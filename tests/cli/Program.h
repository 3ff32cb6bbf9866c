// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The built program, started the way a user starts it, and its output as lines.

#include <sstream>
#include <string>
#include <vector>

/// The path of the built program.
constexpr const char* kProgram = HORALITH_PROGRAM;

/// The command that runs the program with `arguments`, with no display to open a window
/// on, its times in UTC and the C locale's numbers.
inline std::vector<std::string> Horalith(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                        "TZ=UTC0", "LC_ALL=C.UTF-8", kProgram};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

/// The lines of `text`, without their newlines.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
