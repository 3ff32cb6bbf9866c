// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Numbers as text, always with a decimal point, whatever the C library's locale says.

#include <cstdint>
#include <string>

/// Appends `value` in decimal, like "%lld".
void AppendInteger(std::string& text, std::int64_t value);
/// Appends `value` in decimal with at least `width` digits, zeros in front, like "%0*lld".
void AppendZeroPadded(std::string& text, std::int64_t value, int width);
/// Appends `value` with `decimals` digits after the point, rounded as "%.*f" rounds
/// (to nearest, ties to even on the exact binary value); "nan", "inf" with their sign.
void AppendFixed(std::string& text, double value, int decimals);
