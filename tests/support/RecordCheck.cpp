// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Checks JSON records by printing their values the way the report does and comparing text, which
// avoids parsing the report. RecordDisagreement takes the precision from the report itself, builds
// the expected lines with Printed and ReportTime, and returns the first difference. RecordObjects
// splits a whole file into objects and gives up at the first bad line. Both describe a problem in
// words and use empty text for none.
std::string Printed(const char* format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/// Characters of the report's "YYYY/MM/DD hh:mm:ss.mmm", and of its fine "...ss.uuuuuu".
constexpr int kReportTimeLength = 23;
// Three more digits than the plain form: 23 + 3.
constexpr int kFineReportTimeLength = 26;

/// The report's time text for a timestamp of the record, whose "utc" is
/// "YYYY-MM-DDThh:mm:ss.ffffffZ", or "Invalid" where it is null.
std::string ReportTime(const QJsonValue& timestamp, bool fine) {
    const QJsonValue utc = timestamp.toObject().value("utc");
    // Only an explicit null gives "Invalid"; a timestamp that is missing altogether gives empty
    // text.
    if (utc.isNull()) return "Invalid";
    // Cuts and does not round, and drops the Z as well: "2024-05-06T07:08:09.123999Z" ends up as
    // "2024/05/06 07:08:09.123" in the plain form.
    QString text = utc.toString().left(fine ? kFineReportTimeLength : kReportTimeLength);
    text.replace('-', '/').replace('T', ' ');
    return text.toStdString();
}

}  // namespace

std::string RecordDisagreement(const std::string& json, const std::vector<std::string>& lines) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (!document.isObject()) return "no JSON object (" + error.errorString().toStdString() + "): " + json;
    const QJsonObject record = document.object();
    // A key the record lacks reads as 0 here and as empty text in the next helper, so it shows up
    // as a differing line.
    const auto integer = [&record](const char* key) { return std::to_string(record.value(key).toInteger()); };
    const auto text = [&record](const char* key) { return record.value(key).toString().toStdString(); };
    const auto number = [&record](const char* format, const char* key) {
        return Printed(format, record.value(key).toDouble());
    };
    // A fine report shows its arrival to the microsecond, and offset and delay too.
    const bool fine = lines.size() == 7 && lines[5].size() == std::string("Sys=").size() + kFineReportTimeLength;
    // The fine form applies when the "Sys=" line has 4 + 26 = 30 characters. "Sys=Invalid" has 11,
    // so such a report is compared in the plain form, with three decimals for the offset and four
    // for the delay.
    const std::vector<std::string> expected = {
        "Msg " + integer("msg") + " " + text("sender_name") + " Mode: " + integer("mode") + "(" + text("mode_name") +
            ") LI: " + integer("li") + " VN: " + integer("vn") + " Stratum: " + integer("stratum") +
            " Poll: " + integer("poll") + " Precision " + number("%f", "precision") + " Refid=" + text("refid_name") +
            " Delay=" + number("%.3f", "root_delay") + " Disp=" + number("%.3f", "root_dispersion"),
        "Ref time=" + ReportTime(record.value("ref"), fine),
        "Org=" + ReportTime(record.value("org"), fine),
        "Rec=" + ReportTime(record.value("rec"), fine),
        "Xmt=" + ReportTime(record.value("xmt"), fine),
        "Sys=" + ReportTime(record.value("t4"), fine),
        "Offset=" + number(fine ? "%.6f" : "%.3f", "offset") + ",Roundtrip delay=" +
            number(fine ? "%.6f" : "%.4f", "delay"),
    };
    // Must come before the loop, which indexes `lines` by the expected count.
    if (lines.size() != expected.size()) return std::to_string(lines.size()) + " report lines, not 7";
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (lines[i] != expected[i])
            return "line " + std::to_string(i) + ": the record gives \"" + expected[i] + "\", the report \"" +
                   lines[i] + "\"";
    return std::string();
}

std::vector<QJsonObject> RecordObjects(const std::string& text, std::string& fault) {
    fault.clear();
    if (!text.empty() && text.back() != '\n') {
        // With no newline at all, rfind gives npos and adding 1 wraps to 0, so the whole text is
        // quoted.
        fault = "the record ends inside a line: " + text.substr(text.rfind('\n') + 1);
        return {};
    }
    std::vector<QJsonObject> objects;
    // The text is known to end in a newline, so find succeeds on every pass. For "{}\n{}\n" the
    // lines start at 0 and 3, and start 6 equals the size and ends the loop.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        if (!document.isObject()) {
            // Each earlier line added one object, so the count is this line's number, from 0. An
            // empty line ends up here too.
            fault = "line " + std::to_string(objects.size()) + " is no JSON object (" +
                    error.errorString().toStdString() + "): " + line;
            return {};
        }
        objects.push_back(document.object());
    }
    return objects;
}

std::string RecordFailureLine(const std::string& path, const std::string& cause) {
    return "horalith: writing the record to " + path + " failed: " + cause +
           "; the lines that cannot be written are counted until it works again\n";
}
