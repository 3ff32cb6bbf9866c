// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lines.h"

#include <cstring>

#include "endpoint/NtsReports.h"

std::string NotReportedLine(std::uint64_t count) {
    return std::to_string(count) + " messages not reported: the report could not keep up";
}

std::string NoAddressLine(const std::string& server) { return std::string(kNoAddressLine) + " of " + server; }

std::string NotSentLine(const NetAddress& to, int error) {
    // Tested first because kNoKeyExchange is the program's own cause and no errno, so strerror has
    // no fitting text for it; `to` goes unused then.
    if (error == kNoKeyExchange) return kNtsNotSentLine;
    return "Couldn't send a request to " + to.Text() + ": " + std::strerror(error);
}
