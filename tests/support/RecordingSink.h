// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A display sink that keeps every line and counts received messages.

#include <string>
#include <vector>

#include "endpoint/dInterface.h"

class RecordingSink : public dInterface {
public:
    void ShowText(std::string line) override { lines.push_back(std::move(line)); }
    void MessageReceived() override {
        ++messages;
        linesAtMessage.push_back(lines.size());
    }

    std::vector<std::string> lines;
    int messages = 0;
    std::vector<std::size_t> linesAtMessage;  ///< how many lines were shown at each count
};
