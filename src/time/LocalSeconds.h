// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Whole seconds as local date and time text.

#include <ctime>
#include <string>

/// Appends "YYYY/MM/DD hh:mm:ss" of `since1970` (whole seconds since 1970-01-01 00:00:00 UTC,
/// not negative) in local time, as localtime_r breaks it down; false, appending nothing,
/// when it cannot. The year keeps every digit.
///
/// The text of the last few seconds asked for is kept per thread, since the timestamps of
/// one message and of the next mostly fall in the same seconds. What it was made in is
/// checked as tzset checks it: TZ at every call, and /etc/localtime (when TZ is not set)
/// whenever a second not kept is asked for. When either changed, the zone is read again
/// with tzset and nothing kept is used.
bool AppendLocalSecond(std::string& text, std::time_t since1970);
