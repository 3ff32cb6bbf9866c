#pragma once
/// The NTP endpoint: the one UDP socket on port 123 that queries servers, answers
/// clients and symmetric-active peers, and reports every NTP message it hears.

#include <netinet/in.h>

#include <vector>

#include "endpoint/MessageObserver.h"
#include "endpoint/Server.h"
#include "endpoint/TimeClient.h"
#include "names/dnscache.h"
#include "ntp/NTPPacket.h"
#include "platform/Types.h"

/// The machine's own IPv4 address (network byte order), found on the first datagram;
/// datagrams from it are dropped. 0 until found.
extern DWORD g_localAddress;
/// Number of the next reported message; counts up for the life of the program.
extern int g_nMsgCount;

/// A routable unicast address (TEST-NET-1) the local-address probe connects to; a UDP
/// connect sends nothing, it only makes the system pick the outgoing interface.
constexpr const char* kDefaultProbeAddress = "192.0.2.1";

/// What the endpoint binds and probes. The program always uses the defaults; tests move
/// the port and the probe elsewhere.
struct EndpointOptions {
    unsigned short port = 123;
    const char* probeAddress = kDefaultProbeAddress;
};

/// The lines set-up shows when it goes on with less.
constexpr const char* kPortInUseLine =
    "NTP Port already in use, using random source port for requests, won't trace Broadcasts";
constexpr const char* kNoMulticastLine = "Couldn't add membership of multicast group, won't trace multicasts";
constexpr const char* kNoAddressLine = "Couldn't determine address";
constexpr const char* kNotNTPLine = "Non NTP data received";

/// Bytes 28..31 (the originate fraction) of server messages that are dropped unreported.
/// As a big-endian word, 0x48524C54, it is no multiple of 4294967, so no answer to one of
/// our own requests (whose fractions all are) can carry it.
constexpr unsigned char kServerMarker[4] = {'H', 'R', 'L', 'T'};

/// Size of the receive buffer; a longer datagram is dropped whole.
constexpr int kReceiveBufferLength = 1024;

class CNTPSocket : public CServer, public CTimeClient {
public:
    CNTPSocket();
    explicit CNTPSocket(const EndpointOptions& options);
    ~CNTPSocket() override;

    /// Reads one datagram and handles it.
    void OnReceive(int nErrorCode) override;
    /// Opens the socket: creates it, binds the port, enables broadcast, joins 224.0.1.1.
    /// Shows a line when the bind or the join fails and goes on; FALSE when the socket
    /// cannot be created or broadcast cannot be enabled.
    BOOL Start() override;
    /// Stores the sink in the server part, whichever interface it is called through, and
    /// starts; true when Start succeeded.
    bool Init(dInterface* pSink) override;
    /// Sends one client request to port 123 of `server`. False when the name does not
    /// resolve ("Couldn't determine address" shown) or the send fails.
    bool Query(const char* server) override;

    /// The machine's own IPv4 address: the host name's first address, otherwise the
    /// address the system would send from towards `probeAddress`; 0 when neither works.
    static DWORD GetLocalAddress(const char* probeAddress = kDefaultProbeAddress);

    /// Shows the seven report lines of `packet`, received from `sender`, then counts it.
    void ReportMessage(DWORD sender, const NTPPacket* packet);

    /// Everything after the read: drops own and non-NTP datagrams, dispatches by mode,
    /// reports and answers. `received` is the clock reading taken before the read.
    void HandleDatagram(const CNTPTime& received, const unsigned char* data, int length, const sockaddr_in& from,
                        socklen_t fromLength);

    dnscache m_dnscache;
    /// Told of every datagram from another host and every report; not owned.
    std::vector<MessageObserver*> m_observers;

private:
    EndpointOptions m_options;
};
