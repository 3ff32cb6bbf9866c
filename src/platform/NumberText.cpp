// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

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

namespace {

/// Decimals the exact way below takes: ten to their power times a double's 53-bit
/// mantissa stays below 2^128.
constexpr int kMostExactDecimals = 9;
/// Binary exponents of values it takes whole: the mantissa, scaled, shifted up stays
/// below 2^128.
constexpr int kMostExactShift = 40;

/// `value` with `decimals` digits after the point, rounded to nearest, ties to even, on the
/// exact binary value, as "%.*f" rounds, for finite values whose scaled integer fits 64 bits;
/// false, appending nothing, for any other.
bool AppendFixedExactly(std::string& text, double value, int decimals) {
    if (decimals < 0 || decimals > kMostExactDecimals) return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0x7FF) return false;  // infinite or not a number
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // value = mantissa * 2^exponent exactly
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    std::uint64_t power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;
    unsigned __int128 whole = 0;
    if (exponent >= 0) {
        if (exponent > kMostExactShift) return false;
        whole = scaled << exponent;
    } else if (-exponent < 128) {
        const int shift = -exponent;
        whole = scaled >> shift;
        const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    if ((whole >> 64) != 0) return false;
    const auto n = static_cast<std::uint64_t>(whole);
    char digits[48];
    char* end = digits;
    if ((bits >> 63) != 0) *end++ = '-';  // negative values rounding to zero keep their sign, as printf's do
    end = std::to_chars(end, digits + sizeof digits, n / power).ptr;
    if (decimals > 0) {
        *end++ = '.';
        std::uint64_t rest = n % power;
        for (int i = decimals - 1; i >= 0; --i, rest /= 10) end[i] = static_cast<char>('0' + rest % 10);
        end += decimals;
    }
    text.append(digits, end);
    return true;
}

}  // namespace

void AppendFixed(std::string& text, double value, int decimals) {
    if (AppendFixedExactly(text, value, decimals)) return;
    char digits[kFixedRoom];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    text.append(digits, result.ptr);
}
