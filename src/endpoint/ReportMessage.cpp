#include "NTPSocket.h"
#include "ntp/Report.h"
#include "time/NTPClock.h"

int g_nMsgCount = 0;

namespace {

/// Names addresses through the endpoint's cache.
class CacheLookup : public NameLookup {
public:
    explicit CacheLookup(dnscache& cache) : m_cache(cache) {}
    std::string Lookup(const std::string& dottedAddress) override { return m_cache.Lookup(dottedAddress); }

private:
    dnscache& m_cache;
};

}  // namespace

void CNTPSocket::ReportMessage(DWORD sender, const NTPPacket* packet) {
    // T4 is read before the lookups, so a slow resolver does not enlarge it.
    CNTPClock clock;
    const CNTPTime t4 = clock.Now();
    CacheLookup names(m_dnscache);
    const int number = g_nMsgCount;
    // Wraps round after 2^31 messages instead of overflowing.
    g_nMsgCount = static_cast<int>(static_cast<unsigned>(g_nMsgCount) + 1U);
    ReportLines lines = FormatReport(number, sender, *packet, t4, names);
    for (std::string& line : lines) CServer::m_pSink->ShowText(std::move(line));
    CServer::m_pSink->MessageReceived();
    for (MessageObserver* observer : m_observers) observer->MessageReported(number, sender, *packet, t4, names);
}
