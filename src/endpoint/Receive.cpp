// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>

#include <cstring>

#include "NTPSocket.h"
#include "endpoint/Marker.h"
#include "time/NTPClock.h"

namespace {

/// Symmetric-active, client, broadcast and control messages are reported, and server
/// messages unless their originate fraction is the marker. Modes 0, 2 and 7 are ignored.
bool IsReported(const NTPPacket& message) {
    switch (Mode(message.li_vn_mode)) {
        case kModeSymmetricActive:
        case kModeClient:
        case kModeBroadcast:
        case kModeControl:
            return true;
        case kModeServer:
            return std::memcmp(&message.originate.fraction, kServerMarker, sizeof kServerMarker) != 0;
        default:
            return false;
    }
}

/// Clients get a server reply, symmetric-active peers a passive one.
bool IsAnswered(int mode) { return mode == kModeClient || mode == kModeSymmetricActive; }

}  // namespace

void CNTPSocket::OnReceive(int) {
    // Without a kernel stamp the receive time is the clock before the read, as close to
    // the arrival as the program can see it.
    CNTPClock clock(*m_options.clock);
    const CNTPTime readAt = clock.Now();
    if (!m_batch.Receive(m_hSocket)) return;
    for (const ReceivedDatagram& d : m_batch.Datagrams()) {
        if (d.stamped) {
            const CNTPTime arrival =
                NTPTimeFromUnix(d.arrival.tv_sec, static_cast<std::uint16_t>(d.arrival.tv_nsec / 1000000));
            HandleDatagram(arrival, d.data, d.length, d.from, d.fromLength, &arrival);
        } else {
            HandleDatagram(readAt, d.data, d.length, d.from, d.fromLength, nullptr);
        }
    }
    SendReplies();
}

void CNTPSocket::SendReplies() {
    if (m_replies.Empty()) return;
    bool failed = false;
    m_replies.Send(m_calls, m_hSocket, [this, &failed] {
        failed = true;
        SendFailed("cannot send a reply");
    });
    if (!failed) m_lastSendError = 0;
}

void CNTPSocket::HandleDatagram(const CNTPTime& received, const unsigned char* data, int length,
                                const sockaddr_in& from, socklen_t fromLength, const CNTPTime* arrival) {
    DWORD& localAddress = *m_options.localAddress;
    if (localAddress == 0) localAddress = GetLocalAddress();
    // Any length, so the own-address test comes first.
    if (from.sin_addr.s_addr == localAddress) return;
    for (MessageObserver* observer : m_observers) observer->DatagramArrived(from.sin_addr.s_addr, length);
    if (!IsNTPLength(length)) {
        CServer::m_pSink->ShowText(kNotNTPLine);
        return;
    }

    const NTPPacket message = ReadPacket(data);
    if (!IsReported(message)) return;
    ReportMessage(from.sin_addr.s_addr, &message, arrival);
    if (!IsAnswered(Mode(message.li_vn_mode))) return;

    // The transmit time is read after the report, whose name lookups may wait, so that it
    // says when the reply leaves: with the others of this batch, a few microseconds on,
    // far below the millisecond the timestamp resolves.
    CNTPClock clock(*m_options.clock);
    m_replies.Add(BuildReply(received, clock.Now(), message).data(), from, fromLength);
}
