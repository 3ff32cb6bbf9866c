#include "dnscache.h"

#include <arpa/inet.h>

#include "platform/Resolver.h"

dnscache::dnscache() = default;

dnscache::~dnscache() = default;

std::string dnscache::Lookup(std::string address) {
    const DWORD key = inet_addr(address.c_str());
    for (const CDNSStruct& entry : m_Entries)
        if (entry.m_dwAddress == key) return entry.m_strHostName;

    std::string name;
    if (!CurrentResolver().HostByAddr(key, name)) name = address;
    m_Entries.push_back(CDNSStruct{name, key});
    return name;
}
