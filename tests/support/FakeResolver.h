#pragma once
/// A resolver that answers from tables the test fills, counts every lookup and never
/// touches the network. Installed while it lives.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Resolver.h"

class FakeResolver : public Resolver {
public:
    FakeResolver();

    bool HostName(std::string& name) override;
    bool HostByName(const std::string& name, DWORD& address) override;
    bool HostByAddr(DWORD address, std::string& name) override;

    /// Names `dotted` as `name` for reverse lookups.
    void AddName(const std::string& dotted, const std::string& name);
    /// Makes forward lookups of `name` answer `dotted`.
    void AddAddress(const std::string& name, const std::string& dotted);

    std::string hostName = "testhost";
    bool hostNameFails = false;
    int forwardLookups = 0;
    std::vector<DWORD> reverseLookups;  ///< addresses asked for, in order
    /// Run on every lookup before it answers, e.g. to advance a fake clock.
    std::function<void()> onLookup;

private:
    std::map<std::string, DWORD> m_addresses;
    std::map<DWORD, std::string> m_names;
    ScopedResolver m_installed{*this};
};

/// An IPv4 address in network byte order from its dotted text.
DWORD Address(const char* dotted);
