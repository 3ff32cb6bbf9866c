// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What a query run asks for, the bounds Repeat and Delay are held to, and how their
/// text is read: the same for the dialog's boxes and the command line.

#include <QString>
#include <string>

#include "endpoint/NtsReports.h"
#include "platform/Types.h"

constexpr UINT kMinRepeat = 1;
constexpr UINT kMaxRepeat = 1000000000;
constexpr UINT kMinDelay = 0;
constexpr UINT kMaxDelay = 60000;

constexpr const char* kParseUIntMessage = "Please enter a positive integer.";
/// %1 and %2 are replaced by the bounds.
constexpr const char* kRangeUIntMessage = "Please enter an integer between %1 and %2.";

/// A run: the server box, Repeat and Delay, with the values the dialog opens with.
struct RunSettings {
    std::string server;  ///< one or more servers (ServerItems); empty: none
    UINT repeat = 1;     ///< requests in the run
    UINT delay = 0;      ///< ms between requests, and before the first
    bool allAddresses = false;  ///< a name stands for every address it resolves to
    bool fine = false;          ///< timestamps to the nanosecond, not whole milliseconds
    NtsSettings nts{};          ///< whether every server is asked over NTS, and how
};

/// One unsigned number, blanks around it allowed, no sign, at most 32 bits.
bool ParseUInt(const QString& text, UINT& value);

/// kRangeUIntMessage with the bounds filled in.
QString RangeMessage(UINT minVal, UINT maxVal);
