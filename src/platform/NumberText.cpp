// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>

namespace {

/// Room for any double in fixed notation with up to 17 decimals: 309 digits before the point.
constexpr std::size_t kFixedRoom = 352;

}  // namespace

void AppendInteger(std::string& text, std::int64_t value) { AppendZeroPadded(text, value, 1); }

void AppendZeroPadded(std::string& text, std::int64_t value, int width) {
    char digits[24];
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits;
    if (value < 0) {
        text += '-';
        ++first;
        --width;
    }
    for (int pad = width - static_cast<int>(end - first); pad > 0; --pad) text += '0';
    text.append(first, static_cast<std::size_t>(end - first));
}

void AppendFixed(std::string& text, double value, int decimals) {
    char digits[kFixedRoom];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    text.append(digits, result.ptr);
}
