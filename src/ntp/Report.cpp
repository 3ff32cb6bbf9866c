// SPDX-License-Identifier: GPL-3.0-or-later
#include "Report.h"

#include <climits>

#include "ntp/MessageValues.h"
#include "platform/NumberText.h"

namespace {

// Turns one received NTP message into seven lines of text. The overload that takes an address and
// a name lookup gathers the reference text, the sender's name, the decoded instants and the offset
// and delay. It hands these to the overload that returns a new set of lines, which in turn calls
// the one that fills lines in place. Each line is built by a helper that first replaces the old
// text, so nothing from an earlier message remains.
constexpr const char* kModeNames[8] = {
    "Unknown", "symmetric active", "symmetric passive", "client", "server", "broadcast",
    "reserved for NTP control message", "reserved for private use",
};

/// `label` followed by the local date and time of `t`, or with `fine` to the microsecond.
void TimeLine(std::string& line, const char* label, const CNTPTime& t, bool fine) {
    line.assign(label);
    AppendLocalTime(line, t, fine);
}

/// A line cut to what the line buffer holds.
void Bound(std::string& line) {
    // The limit counts a terminator, so at most 1023 characters stay: a line of 1024 loses its
    // last one, a line of 1023 is untouched.
    if (line.size() >= kReportLineBuffer) line.resize(kReportLineBuffer - 1);
}

void HeaderLine(std::string& line, int messageNumber, const std::string& senderName, const NTPPacket& header,
                const std::string& refid) {
    const int mode = Mode(header.li_vn_mode);
    line.assign("Msg ");
    AppendInteger(line, messageNumber);
    line += ' ';
    line += senderName;
    line += " Mode: ";
    AppendInteger(line, mode);
    line += '(';
    line += ModeName(mode);
    line += ") LI: ";
    AppendInteger(line, LeapIndicator(header.li_vn_mode));
    line += " VN: ";
    AppendInteger(line, VersionNumber(header.li_vn_mode));
    line += " Stratum: ";
    AppendInteger(line, header.stratum);
    line += " Poll: ";
    AppendInteger(line, PollSeconds(header.poll));
    line += " Precision ";
    // The header holds an exponent, printed here as seconds: -8 gives 0.003906.
    AppendFixed(line, PowerOfTwo(header.precision), 6);
    line += " Refid=";
    line += refid;
    line += " Delay=";
    // The wire word counts 1/65536 s, so 0x00008000 is 32768 / 65536 and prints as 0.500.
    AppendFixed(line, DecodeShortFixed(header.root_delay), 3);
    line += " Disp=";
    AppendFixed(line, DecodeShortFixed(header.root_dispersion), 3);
    Bound(line);
}

/// Digits after the point of offset and delay, to the millisecond or to the microsecond.
constexpr int kOffsetDecimals = 3;
constexpr int kDelayDecimals = 4;
constexpr int kFineDecimals = 6;

void OffsetLine(std::string& line, const OffsetAndDelay& values, bool fine) {
    line.assign("Offset=");
    AppendFixed(line, values.offset, fine ? kFineDecimals : kOffsetDecimals);
    line += ",Roundtrip delay=";
    AppendFixed(line, values.delay, fine ? kFineDecimals : kDelayDecimals);
}

}  // namespace

// The mask keeps the index within the eight names for every int, so 8 gives the same name as 0.
const char* ModeName(int mode) { return kModeNames[mode & 7]; }

int PollSeconds(std::int8_t exponent) {
    if (exponent < 0) return 0;
    // Tested before the shift, because 2^31 does not fit an int; the largest exponent shifted is
    // 30, giving 1073741824.
    if (exponent >= 31) return INT_MAX;
    return 1 << exponent;
}

ReportLines FormatReport(int messageNumber, const NetAddress& sender, const NTPPacket& header, const CNTPTime& t4,
                         NameLookup& names) {
    const std::string refid = ReferenceName(header, names);
    const std::string senderName = names.Lookup(sender);
    const MessageTimes times = DecodeTimes(header, t4);
    // The figures come from the same decoded instants as the time lines, so both use the same
    // eras.
    return FormatReport(messageNumber, senderName, refid, header, times, ComputeOffsetAndDelay(times));
}

ReportLines FormatReport(int messageNumber, const std::string& senderName, const std::string& referenceText,
                         const NTPPacket& header, const MessageTimes& times, const OffsetAndDelay& figures,
                         bool fine) {
    ReportLines lines;
    FormatReport(lines, messageNumber, senderName, referenceText, header, times, figures, fine);
    return lines;
}

void FormatReport(ReportLines& lines, int messageNumber, const std::string& senderName,
                  const std::string& referenceText, const NTPPacket& header, const MessageTimes& times,
                  const OffsetAndDelay& figures, bool fine) {
    HeaderLine(lines[0], messageNumber, senderName, header, referenceText);
    TimeLine(lines[1], "Ref time=", times.reference, fine);
    // Org, Rec and Xmt are T1, T2 and T3, the order in which the offset formula takes them.
    TimeLine(lines[2], "Org=", times.t1, fine);
    TimeLine(lines[3], "Rec=", times.t2, fine);
    TimeLine(lines[4], "Xmt=", times.t3, fine);
    TimeLine(lines[5], "Sys=", times.t4, fine);
    OffsetLine(lines[6], figures, fine);
}
