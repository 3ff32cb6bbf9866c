// SPDX-License-Identifier: GPL-3.0-or-later
#include "UtcText.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/NumberText.h"
#include "time/TimeConstants.h"

namespace {

constexpr double kMicrosecondsPerSecond = 1e6;
constexpr long kMicrosecondsInSecond = 1000000;

/// Writes `value`, not negative, with exactly `width` digits, zeros in front; past them.
char* Digits(char* out, long value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

/// "%04lld-%02d-%02dT%02d:%02d:%02d.%0*ldZ" of the fields, the fraction having no more
/// digits than `fractionDigits`.
std::string IsoText(long long year, int month, int day, int hour, int minute, int second, int fractionDigits,
                    long fraction) {
    std::string text;
    AppendZeroPadded(text, year, 4);
    // "-MM-DDThh:mm:ss." and up to six digits and "Z"
    char rest[24];
    char* end = rest;
    const int fields[] = {month, day, hour, minute, second};
    const char separators[] = {'-', '-', 'T', ':', ':'};
    for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        *end++ = separators[i];
        end = Digits(end, fields[i], 2);
    }
    *end++ = '.';
    end = Digits(end, fraction, fractionDigits);
    *end++ = 'Z';
    text.append(rest, end);
    return text;
}

/// gmtime_r of `seconds`, remembered for the last second asked for on this thread: the
/// instants of one message mostly fall in one second, and of the next message in the same.
bool UtcFields(time_t seconds, std::tm& utc) {
    thread_local bool known = false;
    thread_local time_t lastSeconds = 0;
    thread_local std::tm last{};
    if (!known || seconds != lastSeconds) {
        known = gmtime_r(&seconds, &last) != nullptr;
        if (!known) return false;
        lastSeconds = seconds;
    }
    utc = last;
    return true;
}

}  // namespace

std::string UtcText(const SYSTEMTIME& st) {
    return IsoText(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 3, st.wMilliseconds);
}

std::string UtcText(const timespec& t) {
    std::tm utc{};
    if (!UtcFields(t.tv_sec, utc)) return IsoText(1970, 1, 1, 0, 0, 0, 3, 0);
    return IsoText(static_cast<long long>(utc.tm_year) + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                   utc.tm_sec, 3, t.tv_nsec / 1000000);
}

std::optional<std::string> UtcText(const CNTPTime& t, bool nearest) {
    std::int64_t whole = 0;
    if (!TruncateToInt64(t.m_time, whole) || whole < kNTPTo1970Seconds) return std::nullopt;
    const double fraction = (t.m_time - static_cast<double>(whole)) * kMicrosecondsPerSecond;
    auto microseconds = static_cast<long>(nearest ? std::lround(fraction) : static_cast<long>(fraction));
    if (microseconds >= kMicrosecondsInSecond) {
        microseconds -= kMicrosecondsInSecond;
        ++whole;
    }
    const time_t since1970 = static_cast<time_t>(whole - kNTPTo1970Seconds);
    std::tm utc{};
    if (!UtcFields(since1970, utc)) return std::nullopt;
    return IsoText(static_cast<long long>(utc.tm_year) + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                   utc.tm_sec, 6, microseconds);
}
