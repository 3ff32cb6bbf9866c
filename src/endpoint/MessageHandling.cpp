// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageHandling.h"

#include <cstring>

#include "endpoint/Marker.h"
#include "ntp/NTPPacket.h"
#include "nts/NtsAnswer.h"

namespace {

Decision Reply(int mode) { return Decision{Decision::Action::Reply, mode, {}}; }

Decision Report(RequestMatch match = {}) { return Decision{Decision::Action::Report, 0, match}; }

NTPTimestamp Originate(const unsigned char* data) {
    NTPTimestamp originate;
    std::memcpy(&originate, data + offsetof(NTPPacket, originate), sizeof originate);
    return originate;
}

/// A datagram longer than the NTP lengths: the answer to one of the run's NTS requests, or no NTP.
Decision LongDatagram(const unsigned char* data, int length, const NetAddress& from, const SentRequests& sent) {
    const Decision notNtp{Decision::Action::NotNTP, 0, {}};
    if (length <= kNTPBuildLength || length > kMaxNtsAnswerLength || Mode(data[0]) != kModeServer) return notNtp;
    const RequestMatch match = sent.Find(from, Originate(data));
    if (!match.nts || !HasExtensionFields(data, static_cast<std::size_t>(length))) return notNtp;
    return Report(match);
}

}  // namespace

Decision Decide(const unsigned char* data, int length, const NetAddress& from, bool fromOwnAddress,
                const SentRequests& sent) {
    // Any length, so the own-address test comes first.
    if (fromOwnAddress) return Decision{};
    if (!IsNTPLength(length)) return LongDatagram(data, length, from, sent);
    switch (Mode(data[0])) {
        case kModeClient:
            return Reply(kModeServer);
        case kModeSymmetricActive:
            return Reply(kModeSymmetricPassive);
        case kModeBroadcast:
        case kModeControl:
            return Report();
        case kModeServer: {
            const NTPTimestamp originate = Originate(data);
            // The originate fraction of our own server messages that stay unreported.
            if (std::memcmp(&originate.fraction, kServerMarker, sizeof kServerMarker) == 0) return Decision{};
            return Report(sent.Find(from, originate));
        }
        default:
            return Decision{};
    }
}
