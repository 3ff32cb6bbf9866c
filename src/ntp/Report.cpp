#include "Report.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModeNames[8] = {
    "Unknown", "symmetric active", "symmetric passive", "client", "server", "broadcast",
    "reserved for NTP control message", "reserved for private use",
};

/// At stratum 1 the reference id holds up to four characters naming the reference clock.
constexpr int kStratumWithClockName = 1;

/// The reference id as text: its characters at stratum 1, otherwise the named address.
void ReferenceText(const NTPPacket& header, NameLookup& names, char (&text)[kReferenceTextBuffer]) {
    if (header.stratum == kStratumWithClockName) {
        std::memcpy(text, &header.ref_id, sizeof header.ref_id);
        text[sizeof header.ref_id] = '\0';
        return;
    }
    const std::string name = names.Lookup(DottedAddress(header.ref_id));
    std::snprintf(text, sizeof text, "%s", name.c_str());
}

/// `label` followed by the local date and time of `t`, copied out of Format's buffer.
std::string TimeLine(const char* label, const CNTPTime& t) {
    std::string line(label);
    line += t.Format();
    return line;
}

/// Formats one line into `line` and returns it as a string.
template <typename... Args>
std::string FormatLine(char (&line)[kReportLineBuffer], const char* format, Args... args) {
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

}  // namespace

const char* ModeName(int mode) { return kModeNames[mode & 7]; }

int PollSeconds(std::int8_t exponent) {
    if (exponent < 0) return 0;
    if (exponent >= 31) return INT_MAX;
    return 1 << exponent;
}

std::string DottedAddress(DWORD address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

ReportLines FormatReport(int messageNumber, DWORD sender, const NTPPacket& header, const CNTPTime& t4,
                         NameLookup& names) {
    const CNTPTime t2 = DecodeTimestamp(header.receive);
    const CNTPTime t3 = DecodeTimestamp(header.transmit);
    const CNTPTime t1 = DecodeTimestamp(header.originate);
    const CNTPTime reference = DecodeTimestamp(header.reference);

    // Format shares one buffer between calls: each text is copied before the next.
    std::string originateLine = TimeLine("Org=", t1);
    std::string referenceLine = TimeLine("Ref time=", reference);
    std::string receiveLine = TimeLine("Rec=", t2);
    std::string transmitLine = TimeLine("Xmt=", t3);
    std::string systemLine = TimeLine("Sys=", t4);

    const CNTPTime offset = ((t2 - t1) + (t3 - t4)) / 2;
    const CNTPTime delay = (t4 - t1) - (t3 - t2);

    char refid[kReferenceTextBuffer];
    ReferenceText(header, names, refid);
    const std::string senderName = names.Lookup(DottedAddress(sender));

    const int mode = Mode(header.li_vn_mode);
    char line[kReportLineBuffer];
    return {
        FormatLine(line,
                   "Msg %d %s Mode: %d(%s) LI: %d VN: %d Stratum: %d Poll: %d Precision %f Refid=%s "
                   "Delay=%.3f Disp=%.3f",
                   messageNumber, senderName.c_str(), mode, ModeName(mode), LeapIndicator(header.li_vn_mode),
                   VersionNumber(header.li_vn_mode), static_cast<int>(header.stratum), PollSeconds(header.poll),
                   PowerOfTwo(header.precision), refid, DecodeShortFixed(header.root_delay),
                   DecodeShortFixed(header.root_dispersion)),
        std::move(referenceLine),
        std::move(originateLine),
        std::move(receiveLine),
        std::move(transmitLine),
        std::move(systemLine),
        FormatLine(line, "Offset=%.3f,Roundtrip delay=%.4f", offset.m_time, delay.m_time),
    };
}
