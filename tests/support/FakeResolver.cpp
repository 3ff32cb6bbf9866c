// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResolver.h"

#include <arpa/inet.h>

DWORD Address(const char* dotted) {
    in_addr in{};
    inet_pton(AF_INET, dotted, &in);
    return in.s_addr;
}

FakeResolver::FakeResolver() = default;

FakeResolver::~FakeResolver() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_silent = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_inside == 0 && m_held == 0; });
}

std::shared_ptr<void> FakeResolver::Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_held;
    return std::shared_ptr<void>(nullptr, [this](void*) {
        std::lock_guard<std::mutex> released(m_mutex);
        --m_held;
        m_changed.notify_all();
    });
}

bool FakeResolver::HostName(std::string& name) {
    if (hostNameFails) return false;
    name = hostName;
    return true;
}

std::unique_lock<std::mutex> FakeResolver::Enter() {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_inside;
    if (onAsk) onAsk();
    m_changed.wait(lock, [this] { return !m_silent; });
    if (onLookup) onLookup();
    return lock;
}

bool FakeResolver::HostByName(const std::string& name, DWORD& address) {
    std::unique_lock<std::mutex> lock = Enter();
    ++m_forwardLookups;
    const auto found = m_addresses.find(name);
    if (found != m_addresses.end()) address = found->second;
    --m_inside;
    m_changed.notify_all();
    return found != m_addresses.end();
}

bool FakeResolver::HostByAddr(DWORD address, std::string& name) {
    std::unique_lock<std::mutex> lock = Enter();
    m_reverseLookups.push_back(address);
    const auto found = m_names.find(address);
    if (found != m_names.end()) name = found->second;
    --m_inside;
    m_changed.notify_all();
    return found != m_names.end();
}

void FakeResolver::AddName(const std::string& dotted, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names[Address(dotted.c_str())] = name;
}

void FakeResolver::AddAddress(const std::string& name, const std::string& dotted) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addresses[name] = Address(dotted.c_str());
}

void FakeResolver::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
    m_changed.notify_all();
}

std::vector<DWORD> FakeResolver::ReverseLookups() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reverseLookups;
}

int FakeResolver::ForwardLookups() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_forwardLookups;
}
