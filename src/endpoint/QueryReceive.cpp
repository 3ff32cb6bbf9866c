#include <arpa/inet.h>

#include <cstring>

#include "NTPSocket.h"
#include "platform/Resolver.h"
#include "time/NTPClock.h"

namespace {

constexpr unsigned short kNTPPort = 123;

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

bool CNTPSocket::Query(const char* server) {
    DWORD address = inet_addr(server);
    if (address == INADDR_NONE && !CurrentResolver().HostByName(server, address)) {
        CServer::m_pSink->ShowText(kNoAddressLine);
        return false;
    }
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(kNTPPort);
    destination.sin_addr.s_addr = address;

    // Read the clock only now that the address is known, so the request's timestamp says
    // when it leaves and not how long the resolver took.
    CNTPClock clock;
    const NTPBuffer request = BuildClientRequest(clock.Now());
    return SendTo(request.data(), kNTPHeaderLength, reinterpret_cast<const sockaddr*>(&destination),
                  sizeof destination, 0) == kNTPHeaderLength;
}

void CNTPSocket::OnReceive(int) {
    CNTPClock clock;
    const CNTPTime received = clock.Now();
    unsigned char buffer[kReceiveBufferLength];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const int length =
        ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), &fromLength, 0);
    if (length == SOCKET_ERROR) return;
    HandleDatagram(received, buffer, length, from, fromLength);
}

void CNTPSocket::HandleDatagram(const CNTPTime& received, const unsigned char* data, int length,
                                const sockaddr_in& from, socklen_t fromLength) {
    if (g_localAddress == 0) g_localAddress = GetLocalAddress(m_options.probeAddress);
    // Any length, so the own-address test comes first.
    if (from.sin_addr.s_addr == g_localAddress) return;
    for (MessageObserver* observer : m_observers) observer->DatagramArrived(from.sin_addr.s_addr, length);
    if (!IsNTPLength(length)) {
        CServer::m_pSink->ShowText(kNotNTPLine);
        return;
    }

    const NTPPacket message = ReadPacket(data);
    if (!IsReported(message)) return;
    ReportMessage(from.sin_addr.s_addr, &message);
    if (!IsAnswered(Mode(message.li_vn_mode))) return;

    // The transmit time is read after the report, whose name lookups may block, so that
    // it says when the reply leaves.
    CNTPClock clock;
    const NTPBuffer reply = BuildReply(received, clock.Now(), message);
    SendTo(reply.data(), kNTPHeaderLength, reinterpret_cast<const sockaddr*>(&from), fromLength, 0);
}
