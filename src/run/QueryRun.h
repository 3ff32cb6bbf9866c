// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A query run: Repeat ticks of its owner's timer, each sending one request to every server
/// of the run. The dialog and the terminal drive the same run. It holds the run's number,
/// its servers as typed and as resolved, its patience and its tally.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "endpoint/NTPSocket.h"
#include "endpoint/RunBook.h"
#include "names/HostLookups.h"
#include "platform/Types.h"
#include "run/RunFigures.h"
#include "run/RunServers.h"

class QueryRun {
public:
    explicit QueryRun(CNTPSocket& endpoint)
        : m_endpoint(endpoint), m_lookups(endpoint.NameResolver(), endpoint.RunNames()) {}

    /// A run of `repeat` ticks to the servers `text` names (ServerItems; a text that names
    /// none is one server as it stands) starts; the owner ticks every `delayMs`. With
    /// `allAddresses` a name stands for every address it resolves to: the names are looked
    /// up on workers from now, and the run's servers are fixed at the first tick that finds
    /// them all resolved or comes after their patience (one delay, at least
    /// kMinQueryPatienceMs). A name without addresses by then stays one server, asked by
    /// its name as without `allAddresses`; the endpoint does not look up again a name the
    /// run found none for.
    void Start(const std::string& text, bool allAddresses, UINT repeat, UINT delayMs);
    /// One tick: a request to each server goes out; how many. 0 while the servers are not
    /// fixed, and such a tick is not counted; nothing once no tick is left.
    std::optional<std::size_t> Tick();
    /// The run ends: no further request goes out, and none still waiting for its name. Its
    /// tally stays, and late answers to its requests still count.
    void Stop();
    /// The run ends as by Stop, and its tally is forgotten: nothing counts until the next Start.
    void Clear();

    /// Ticks still to come.
    UINT Remaining() const { return m_remaining; }
    /// Ticks that sent: the requests each server got.
    UINT Ticks() const { return m_ticks; }
    /// The run's servers, by the index their requests carry; empty until fixed.
    const std::vector<RunServer>& Servers() const { return m_servers; }
    /// The run's answers and their figures, for the run and for each server. The report
    /// counts them (RunFigures::Count) from any thread.
    RunFigures& Figures() { return m_figures; }

private:
    /// Takes the addresses looked up since the last tick; fixes the servers when none is
    /// awaited any more or their patience is over. True once they are fixed.
    bool FixServers();

    CNTPSocket& m_endpoint;
    HostLookups m_lookups;
    std::vector<std::string> m_items;
    std::vector<std::string> m_awaited;  ///< names whose addresses have not come yet
    RunBook::Names m_addresses;  ///< names looked up, with their addresses (none: not found)
    std::chrono::steady_clock::time_point m_giveUpAt;
    std::vector<RunServer> m_servers;
    UINT m_remaining = 0;
    UINT m_ticks = 0;
    unsigned m_number = 0;
    UINT m_delayMs = 0;
    /// The run as the endpoint is told of it, once its servers are fixed; none before.
    std::shared_ptr<const RunBook> m_book;
    RunFigures m_figures;
};
