// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageHandling.h"

#include <cstring>

#include "endpoint/Marker.h"
#include "ntp/NTPPacket.h"

namespace {

Decision Reply(int mode) { return Decision{Decision::Action::Reply, mode, {}}; }

Decision Report(RequestMatch match = {}) { return Decision{Decision::Action::Report, 0, match}; }

}  // namespace

Decision Decide(const unsigned char* data, int length, const NetAddress& from, bool fromOwnAddress,
                const SentRequests& sent) {
    // Any length, so the own-address test comes first.
    if (fromOwnAddress) return Decision{};
    if (!IsNTPLength(length)) return Decision{Decision::Action::NotNTP, 0, {}};
    switch (Mode(data[0])) {
        case kModeClient:
            return Reply(kModeServer);
        case kModeSymmetricActive:
            return Reply(kModeSymmetricPassive);
        case kModeBroadcast:
        case kModeControl:
            return Report();
        case kModeServer: {
            NTPTimestamp originate;
            std::memcpy(&originate, data + offsetof(NTPPacket, originate), sizeof originate);
            // The originate fraction of our own server messages that stay unreported.
            if (std::memcmp(&originate.fraction, kServerMarker, sizeof kServerMarker) == 0) return Decision{};
            return Report(sent.Find(from, originate));
        }
        default:
            return Decision{};
    }
}
