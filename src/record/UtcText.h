// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Instants as ISO 8601 text in UTC.

#include <time.h>

#include <optional>
#include <string>

#include "platform/SystemTime.h"
#include "time/NTPTime.h"

/// "YYYY-MM-DDThh:mm:ss.mmmZ" of a clock reading.
std::string UtcText(const SYSTEMTIME& st);
/// The same of a UTC time since 1970, the milliseconds truncated.
std::string UtcText(const timespec& t);

/// "YYYY-MM-DDThh:mm:ss.ffffffZ" of an NTP instant, the microseconds truncated as the
/// report truncates the milliseconds, or with `nearest` rounded as the report of fine
/// timestamps rounds them. Nothing where the report shows "Invalid": before 1970, and for
/// values that are negative, too large or not finite.
std::optional<std::string> UtcText(const CNTPTime& t, bool nearest = false);
