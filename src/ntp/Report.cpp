// SPDX-License-Identifier: GPL-3.0-or-later
#include "Report.h"

#include <climits>

#include "ntp/MessageValues.h"
#include "platform/NumberText.h"

namespace {

constexpr const char* kModeNames[8] = {
    "Unknown", "symmetric active", "symmetric passive", "client", "server", "broadcast",
    "reserved for NTP control message", "reserved for private use",
};

/// `label` followed by the local date and time of `t`, copied out of Format's buffer, or
/// with `fine` to the microsecond.
std::string TimeLine(const char* label, const CNTPTime& t, bool fine) {
    std::string line(label);
    if (fine)
        line += FormatMicroseconds(t);
    else
        line += t.Format();
    return line;
}

/// A line cut to what the line buffer holds.
std::string Bounded(std::string line) {
    if (line.size() >= kReportLineBuffer) line.resize(kReportLineBuffer - 1);
    return line;
}

std::string HeaderLine(int messageNumber, const std::string& senderName, const NTPPacket& header,
                       const std::string& refid) {
    const int mode = Mode(header.li_vn_mode);
    std::string line = "Msg ";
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
    AppendFixed(line, PowerOfTwo(header.precision), 6);
    line += " Refid=";
    line += refid;
    line += " Delay=";
    AppendFixed(line, DecodeShortFixed(header.root_delay), 3);
    line += " Disp=";
    AppendFixed(line, DecodeShortFixed(header.root_dispersion), 3);
    return Bounded(std::move(line));
}

/// Digits after the point of offset and delay, to the millisecond or to the microsecond.
constexpr int kOffsetDecimals = 3;
constexpr int kDelayDecimals = 4;
constexpr int kFineDecimals = 6;

std::string OffsetLine(const OffsetAndDelay& values, bool fine) {
    std::string line = "Offset=";
    AppendFixed(line, values.offset, fine ? kFineDecimals : kOffsetDecimals);
    line += ",Roundtrip delay=";
    AppendFixed(line, values.delay, fine ? kFineDecimals : kDelayDecimals);
    return line;
}

}  // namespace

const char* ModeName(int mode) { return kModeNames[mode & 7]; }

int PollSeconds(std::int8_t exponent) {
    if (exponent < 0) return 0;
    if (exponent >= 31) return INT_MAX;
    return 1 << exponent;
}

ReportLines FormatReport(int messageNumber, const NetAddress& sender, const NTPPacket& header, const CNTPTime& t4,
                         NameLookup& names) {
    const std::string refid = ReferenceName(header, names);
    const std::string senderName = names.Lookup(sender);
    const MessageTimes times = DecodeTimes(header, t4);
    return FormatReport(messageNumber, senderName, refid, header, times, ComputeOffsetAndDelay(times));
}

ReportLines FormatReport(int messageNumber, const std::string& senderName, const std::string& referenceText,
                         const NTPPacket& header, const MessageTimes& times, const OffsetAndDelay& figures,
                         bool fine) {
    // Format shares one buffer between calls: each text is copied before the next.
    std::string originateLine = TimeLine("Org=", times.t1, fine);
    std::string referenceLine = TimeLine("Ref time=", times.reference, fine);
    std::string receiveLine = TimeLine("Rec=", times.t2, fine);
    std::string transmitLine = TimeLine("Xmt=", times.t3, fine);
    std::string systemLine = TimeLine("Sys=", times.t4, fine);

    return {
        HeaderLine(messageNumber, senderName, header, referenceText),
        std::move(referenceLine),
        std::move(originateLine),
        std::move(receiveLine),
        std::move(transmitLine),
        std::move(systemLine),
        OffsetLine(figures, fine),
    };
}
