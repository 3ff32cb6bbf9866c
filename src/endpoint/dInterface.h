// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Where the endpoint sends what the user should see.

#include <string>

/// The display sink: the endpoint shows report and set-up lines and counts received NTP
/// messages through it. Implemented by the main dialog, and by recording sinks in tests.
class dInterface {
public:
    /// Shows one line of text.
    virtual void ShowText(std::string line) = 0;
    /// Counts one received NTP message; called once after its report's lines.
    virtual void MessageReceived() = 0;

protected:
    ~dInterface() = default;
};
