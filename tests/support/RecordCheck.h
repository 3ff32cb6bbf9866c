// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Checks a record line against the report lines of the same message, and a record file
/// as a whole.

#include <QJsonObject>
#include <string>
#include <vector>

/// How the record `json` of an NTP message disagrees with the seven report lines `lines`
/// of the same message: the first line the record's values would print differently, or
/// that it is no JSON object. Empty when they agree. The report must have been made with
/// TZ=UTC0 and the C locale's numbers, as the comparison prints the record's values.
std::string RecordDisagreement(const std::string& json, const std::vector<std::string>& lines);

/// The objects of a record file's whole text `text`, one per line. Empty, with `fault`
/// saying why, when the text does not end at a line's end or a line is no JSON object.
std::vector<QJsonObject> RecordObjects(const std::string& text, std::string& fault);

/// The line standard error gets when writing the record to `path` starts to fail for `cause`.
std::string RecordFailureLine(const std::string& path, const std::string& cause);
