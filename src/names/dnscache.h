#pragma once
/// Reverse lookups of IPv4 addresses, each resolved once for the life of the cache.

#include <string>
#include <vector>

#include "platform/Types.h"

/// One cache entry: an address and the name found for it (or its dotted text).
struct CDNSStruct {
    std::string m_strHostName;
    DWORD m_dwAddress = 0;  ///< network byte order; the key
};

/// Names addresses through the resolver, remembering every answer, found or not, for as
/// long as the cache lives. Entries stay in the order they were added; the cache never
/// shrinks. The search is linear: it holds one entry per distinct address seen.
class dnscache {
public:
    dnscache();
    virtual ~dnscache();

    /// The host name of `address` (dotted text), or `address` itself when it has none.
    /// Blocks on the resolver the first time an address is asked for.
    std::string Lookup(std::string address);

    std::vector<CDNSStruct> m_Entries;
};
