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
    const auto count = static_cast<int>(end - first);
    if (width > count) text.append(static_cast<std::size_t>(width - count), '0');
    text.append(first, static_cast<std::size_t>(count));
}

void AppendFixed(std::string& text, double value, int decimals) {
    char digits[kFixedRoom];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    text.append(digits, result.ptr);
}
