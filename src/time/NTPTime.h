// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// An NTP instant or interval in seconds, and its rendering as local date and time.

#include <cstdint>
#include <string>

/// Seconds since 1900-01-01 00:00:00 UTC for an instant, or plain seconds for an interval.
class CNTPTime {
public:
    /// From a wire timestamp's two words in host byte order: seconds + fraction / (2^32 - 1).
    explicit CNTPTime(std::uint32_t seconds = 0, std::uint32_t fraction = 0);

    /// Whole milliseconds of the fractional second, truncated (0..999 for a clock reading).
    /// Outside a clock reading's range: the truncated milliseconds of the fractional part,
    /// negative for a negative value, and 0 for a value that is not finite.
    int GetMilliseconds() const;

    /// Local date and time "YYYY/MM/DD hh:mm:ss.mmm", or "Invalid" before 1970, for values
    /// that are negative, too large or not finite, and when the local-time conversion fails.
    /// The text lives in one buffer shared by every call: the next successful call
    /// overwrites it, so copy it before rendering another value. "Invalid" leaves it alone.
    const char* Format() const;

    double m_time;
};

/// The instant `seconds` after 1900-01-01 00:00:00 UTC plus `fraction` / (2^32 - 1), for
/// seconds of any era (2^32 and more from 2036-02-07 06:28:16 UTC on). Rounded to a double
/// once, so below 2^32 it is exactly CNTPTime(seconds, fraction).
CNTPTime NTPTimeFromSeconds(std::int64_t seconds, std::uint32_t fraction);

/// Local date and time "YYYY/MM/DD hh:mm:ss.uuuuuu", to the nearest microsecond, or
/// "Invalid" where Format says so. Shares no buffer.
std::string FormatMicroseconds(const CNTPTime& t);

/// Appends the text Format gives for `t`, or with `microseconds` the text FormatMicroseconds
/// gives, to `text`, sharing no buffer.
void AppendLocalTime(std::string& text, const CNTPTime& t, bool microseconds = false);

CNTPTime operator-(CNTPTime left, CNTPTime right);
CNTPTime operator+(CNTPTime left, CNTPTime right);
CNTPTime operator/(CNTPTime value, int divisor);

/// `value` truncated toward zero when it fits a signed 64-bit integer, otherwise `false`.
bool TruncateToInt64(double value, std::int64_t& result);
