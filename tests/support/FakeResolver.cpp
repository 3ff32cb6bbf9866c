#include "FakeResolver.h"

#include <arpa/inet.h>

DWORD Address(const char* dotted) {
    in_addr in{};
    inet_pton(AF_INET, dotted, &in);
    return in.s_addr;
}

FakeResolver::FakeResolver() = default;

bool FakeResolver::HostName(std::string& name) {
    if (hostNameFails) return false;
    name = hostName;
    return true;
}

bool FakeResolver::HostByName(const std::string& name, DWORD& address) {
    ++forwardLookups;
    if (onLookup) onLookup();
    const auto found = m_addresses.find(name);
    if (found == m_addresses.end()) return false;
    address = found->second;
    return true;
}

bool FakeResolver::HostByAddr(DWORD address, std::string& name) {
    reverseLookups.push_back(address);
    if (onLookup) onLookup();
    const auto found = m_names.find(address);
    if (found == m_names.end()) return false;
    name = found->second;
    return true;
}

void FakeResolver::AddName(const std::string& dotted, const std::string& name) { m_names[Address(dotted.c_str())] = name; }

void FakeResolver::AddAddress(const std::string& name, const std::string& dotted) {
    m_addresses[name] = Address(dotted.c_str());
}
