// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <utility>
#include <vector>

#include "NTPSocket.h"
#include "ntp/MessageValues.h"
#include "ntp/Report.h"
#include "time/NTPClock.h"

int g_nMsgCount = 0;

namespace {

/// Names addresses through the endpoint's cache, and keeps each answer, so that whoever
/// asks again about this report (the observers) gets the very names its lines show.
class CacheLookup : public NameLookup {
public:
    explicit CacheLookup(dnscache& cache) : m_cache(cache) {}
    std::string Lookup(DWORD address) override {
        for (const auto& [known, name] : m_answers)
            if (known == address) return name;
        m_answers.emplace_back(address, m_cache.LookupAddress(address));
        return m_answers.back().second;
    }

private:
    dnscache& m_cache;
    std::vector<std::pair<DWORD, std::string>> m_answers;  ///< at most the reference and the sender
};

}  // namespace

void CNTPSocket::ReportMessage(DWORD sender, const NTPPacket* packet, const CNTPTime* arrival) {
    // T4 is the arrival time when the kernel stamped it; otherwise the clock, read before
    // the lookups so that a slow resolver does not enlarge it.
    CNTPClock clock(*m_options.clock);
    const CNTPTime t4 = arrival != nullptr ? *arrival : clock.Now();
    // Both names are asked for before either is waited for, so together they wait at
    // most the cache's bound.
    if (ReferenceHasName(*packet)) m_dnscache.Prefetch(packet->ref_id);
    m_dnscache.Prefetch(sender);
    CacheLookup names(m_dnscache);
    int& counter = *m_options.messageCount;
    const int number = counter;
    // Wraps round after 2^31 messages instead of overflowing.
    counter = static_cast<int>(static_cast<unsigned>(counter) + 1U);
    ReportLines lines = FormatReport(number, sender, *packet, t4, names);
    for (std::string& line : lines) CServer::m_pSink->ShowText(std::move(line));
    CServer::m_pSink->MessageReceived();
    for (MessageObserver* observer : m_observers) observer->MessageReported(number, sender, *packet, t4, names);
}
