// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A resolver that answers from tables the test fills, counts every lookup and never
/// touches the network. Lookups run on worker threads, so everything here is safe to use
/// from several threads.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Resolver.h"

class FakeResolver : public Resolver {
public:
    FakeResolver();
    /// Lets every silent lookup go and waits until no thread is inside this resolver and no
    /// lookup job holds it.
    ~FakeResolver() override;

    bool HostName(std::string& name) override;
    bool HostByName(const std::string& name, int family, std::vector<NetAddress>& addresses) override;
    bool HostByAddr(const NetAddress& address, std::string& name) override;
    std::shared_ptr<void> Hold() override;

    /// Names `address` (its text) as `name` for reverse lookups.
    void AddName(const std::string& address, const std::string& name);
    /// Makes forward lookups of `name` answer `address` (IPv4 or IPv6 text), after those
    /// added before.
    void AddAddress(const std::string& name, const std::string& address);
    /// Which lookups SetSilent silences.
    enum class Lookups { All, Forward, Reverse };
    /// While silent, lookups (of the kind `which`) do not return, like a resolver whose
    /// server never answers; turning it off lets the waiting ones answer.
    void SetSilent(bool silent, Lookups which = Lookups::All);

    /// Addresses asked for in reverse lookups, as text, in the order asked.
    std::vector<std::string> ReverseLookups() const;
    int ForwardLookups() const;

    std::string hostName = "testhost";
    bool hostNameFails = false;
    /// Run on every lookup as it is asked for, silent or not, on the thread that looks up.
    std::function<void()> onAsk;
    /// Run on every lookup before it answers, on the thread that looks up.
    std::function<void()> onLookup;

private:
    /// Counts a call in, runs onAsk, waits while lookups of its kind are silent, runs onLookup.
    std::unique_lock<std::mutex> Enter(bool reverse);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_silentForward = false;
    bool m_silentReverse = false;
    int m_inside = 0;
    int m_held = 0;  ///< holds of lookup jobs not yet over
    int m_forwardLookups = 0;
    std::vector<std::string> m_reverseLookups;
    std::map<std::string, std::vector<NetAddress>> m_addresses;
    std::map<std::string, std::string> m_names;  ///< by address text
};

/// An IPv4 address in network byte order from its dotted text.
DWORD Address(const char* dotted);
/// An address from its text, IPv4 or IPv6; none for other text.
NetAddress Net(const std::string& text);
