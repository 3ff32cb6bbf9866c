// SPDX-License-Identifier: GPL-3.0-or-later
#include "NTPTime.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "time/LocalSeconds.h"
#include "time/TimeConstants.h"

namespace {

/// The one buffer every Format call writes into.
char g_formatBuffer[80];

constexpr const char* kInvalid = "Invalid";

}  // namespace

bool TruncateToInt64(double value, std::int64_t& result) {
    // -2^63 is representable; 2^63 is the first double past the range. NaN fails both tests.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
    result = static_cast<std::int64_t>(value);
    return true;
}

CNTPTime::CNTPTime(std::uint32_t seconds, std::uint32_t fraction)
    : m_time(static_cast<double>(seconds) + static_cast<double>(fraction) / kFractionDivisor) {}

CNTPTime NTPTimeFromSeconds(std::int64_t seconds, std::uint32_t fraction) {
    CNTPTime t;
    t.m_time = static_cast<double>(seconds) + static_cast<double>(fraction) / kFractionDivisor;
    return t;
}

int CNTPTime::GetMilliseconds() const {
    // For a clock reading (0 <= m_time < 2^32) the whole seconds are exact in a double and
    // this is (m_time - seconds) * 1000 truncated. The fractional part is exact for every
    // finite double, so larger and negative values get a defined answer as well.
    if (!std::isfinite(m_time)) return 0;
    return static_cast<int>((m_time - std::trunc(m_time)) * kMillisecondsPerSecond);
}

namespace {

constexpr double kMicrosecondsPerSecond = 1e6;
constexpr std::int64_t kMicrosecondsInSecond = 1000000;

/// Appends `value` with exactly `width` digits, zeros in front; `value` has no more.
void AppendDigits(std::string& text, std::int64_t value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    text.append(digits, static_cast<std::size_t>(width));
}

/// Appends "YYYY/MM/DD hh:mm:ss." and the digits of `sinceNTP`'s second in local time, or
/// returns false, appending nothing, for the values Format calls "Invalid". The
/// milliseconds are truncated; the microseconds are rounded to the nearest, since a double
/// of this era holds the instant only to about half a microsecond.
bool LocalTimeText(double sinceNTP, bool microseconds, std::string& text) {
    std::int64_t whole = 0;
    if (!TruncateToInt64(sinceNTP, whole) || whole < kNTPTo1970Seconds) return false;
    const double fraction = sinceNTP - static_cast<double>(whole);
    std::int64_t digits = 0;
    if (microseconds) {
        digits = std::llround(fraction * kMicrosecondsPerSecond);
        if (digits >= kMicrosecondsInSecond) {
            digits -= kMicrosecondsInSecond;
            ++whole;
        }
    } else {
        digits = static_cast<unsigned short>(fraction * kMillisecondsPerSecond);
    }
    if (!AppendLocalSecond(text, static_cast<time_t>(whole - kNTPTo1970Seconds))) return false;
    text += '.';
    AppendDigits(text, digits, microseconds ? 6 : 3);
    return true;
}

}  // namespace

const char* CNTPTime::Format() const {
    // "YYYY/MM/DD hh:mm:ss.mmm"
    std::string text;
    if (!LocalTimeText(m_time, false, text)) return kInvalid;
    // The longest text, a year of 11 digits, is far inside the buffer.
    text.copy(g_formatBuffer, sizeof g_formatBuffer - 1);
    g_formatBuffer[std::min(text.size(), sizeof g_formatBuffer - 1)] = '\0';
    return g_formatBuffer;
}

std::string FormatMicroseconds(const CNTPTime& t) {
    std::string text;
    AppendLocalTime(text, t, true);
    return text;
}

void AppendLocalTime(std::string& text, const CNTPTime& t, bool microseconds) {
    if (!LocalTimeText(t.m_time, microseconds, text)) text += kInvalid;
}

CNTPTime operator-(CNTPTime left, CNTPTime right) {
    left.m_time -= right.m_time;
    return left;
}

CNTPTime operator+(CNTPTime left, CNTPTime right) {
    left.m_time += right.m_time;
    return left;
}

CNTPTime operator/(CNTPTime value, int divisor) {
    value.m_time /= static_cast<double>(divisor);
    return value;
}
