// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A sink that keeps every line and message and counts the messages. Used from one
/// thread: the set-up's, then the one that steps the endpoint.

#include <functional>
#include <string>
#include <vector>

#include "endpoint/dInterface.h"

class RecordingSink : public dInterface {
public:
    void ShowText(std::string line) override { lines.push_back(std::move(line)); }
    void MessageReceived(const ReportedMessage& message) override {
        lines.insert(lines.end(), message.lines.begin(), message.lines.end());
        ++messages;
        linesAtMessage.push_back(lines.size());
        reported.push_back(message);
        if (onMessage) onMessage();
    }

    std::vector<std::string> lines;
    int messages = 0;
    std::vector<std::size_t> linesAtMessage;  ///< how many lines were shown at each count
    std::vector<ReportedMessage> reported;
    /// Run after each message is kept.
    std::function<void()> onMessage;
};
