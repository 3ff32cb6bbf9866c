// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageHandling.h"

#include <cstring>

#include "endpoint/Marker.h"
#include "ntp/NTPPacket.h"

Handling HandleMessage(const unsigned char* data, int length, bool fromOwnAddress) {
    // Any length, so the own-address test comes first.
    if (fromOwnAddress) return Handling::Drop;
    if (!IsNTPLength(length)) return Handling::NotNTP;
    switch (Mode(data[0])) {
        case kModeSymmetricActive:
        case kModeClient:
            return Handling::Answer;
        case kModeBroadcast:
        case kModeControl:
            return Handling::Report;
        case kModeServer:
            // Bytes 28..31 are the originate fraction.
            return std::memcmp(data + 28, kServerMarker, sizeof kServerMarker) == 0 ? Handling::Drop
                                                                                     : Handling::Report;
        default:
            return Handling::Drop;
    }
}
