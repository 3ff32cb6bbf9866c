// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerItems.h"

#include <algorithm>

#include "platform/HostPort.h"

// Splits the text into distinct items, then tests them in order up to the first that SplitHostPort
// rejects.
std::vector<std::string> ServerItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" ,\t", start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        // "a, b" has an empty item between comma and space. The comparison is exact, so "A" and
        // "a" both stay.
        if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

std::optional<std::string> ServerTextError(const std::string& text) {
    for (const std::string& item : ServerItems(text)) {
        HostPort server;
        std::string error;
        if (!SplitHostPort(item, server, error)) return error;
    }
    // Text without items ends here too, so empty text is no error.
    return std::nullopt;
}
