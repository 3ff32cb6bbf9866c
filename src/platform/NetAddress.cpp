// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetAddress.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <cstring>
#include <functional>

#include "platform/AddressText.h"

namespace {

// Builds, parses, compares, prints and hashes socket addresses of either family, held in one
// union. The family field tells which member is in use, so the methods branch on it before they
// touch an address or port. Both are kept in network byte order, and ports are converted on the
// way in and out. SameHost and the hash must agree that a host is its address and IPv6 scope
// without the port, or hash containers would lose their keys.
bool IsV4Mapped(const in6_addr& a) { return IN6_IS_ADDR_V4MAPPED(&a); }

}  // namespace

NetAddress::NetAddress(const sockaddr_in& v4) { m_v4 = v4; }

NetAddress::NetAddress(const sockaddr_in6& v6) { m_v6 = v6; }

NetAddress NetAddress::V4(DWORD address, unsigned short port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = address;
    return NetAddress(sa);
}

bool NetAddress::FromSockaddr(const sockaddr* sa, socklen_t length, NetAddress& address) {
    if (sa == nullptr) return false;
    // The length must cover the whole structure before the cast, so a shorter buffer is not read
    // past its end.
    if (sa->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        address = NetAddress(*reinterpret_cast<const sockaddr_in*>(sa));
        return true;
    }
    if (sa->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        address = NetAddress(*reinterpret_cast<const sockaddr_in6*>(sa));
        return true;
    }
    return false;
}

bool NetAddress::Parse(const std::string& text, NetAddress& address) {
    if (text.find(':') == std::string::npos) {
        // inet_addr, as the dotted forms were always read; the broadcast address is the one
        // it cannot tell from a failure.
        const in_addr_t v4 = inet_addr(text.c_str());
        // INADDR_NONE has the same bits as the broadcast address, so only that exact spelling gets
        // past the failure test.
        if (v4 == INADDR_NONE && text != "255.255.255.255") return false;
        address = V4(v4);
        return true;
    }
    std::string bare = text;
    // "[::1]" becomes "::1"; in "[::1" the lone bracket stays and inet_pton refuses it.
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    const std::size_t percent = bare.find('%');
    if (percent != std::string::npos) {
        const std::string scope = bare.substr(percent + 1);
        // inet_pton takes no scope, so the text is cut at the percent sign once the scope has been
        // copied.
        bare.resize(percent);
        if (scope.empty()) return false;
        // An interface name is tried before a number, so an interface whose name is all digits
        // wins over the index.
        sa.sin6_scope_id = if_nametoindex(scope.c_str());
        if (sa.sin6_scope_id == 0) {
            char* end = nullptr;
            const unsigned long number = std::strtoul(scope.c_str(), &end, 10);
            // When no interface is called "3", "%3" gives index 3. "%3x" fails because parsing
            // stops at the x, and 0 is refused because it means no scope.
            if (*end != '\0' || number == 0 || number > 0xFFFFFFFFUL) return false;
            sa.sin6_scope_id = static_cast<std::uint32_t>(number);
        }
    }
    if (inet_pton(AF_INET6, bare.c_str(), &sa.sin6_addr) != 1) return false;
    address = NetAddress(sa);
    return true;
}

socklen_t NetAddress::Length() const {
    if (IsV4()) return sizeof(sockaddr_in);
    if (IsV6()) return sizeof(sockaddr_in6);
    return 0;
}

unsigned short NetAddress::Port() const {
    if (IsV4()) return ntohs(m_v4.sin_port);
    if (IsV6()) return ntohs(m_v6.sin6_port);
    return 0;
}

void NetAddress::SetPort(unsigned short port) {
    if (IsV4()) m_v4.sin_port = htons(port);
    if (IsV6()) m_v6.sin6_port = htons(port);
}

NetAddress NetAddress::Unmapped() const {
    if (!IsV6() || !IN6_IS_ADDR_V4MAPPED(&m_v6.sin6_addr)) return *this;
    DWORD v4 = 0;
    // A mapped address keeps its IPv4 bytes in the last 4 of 16, already in the network order V4
    // expects.
    std::memcpy(&v4, m_v6.sin6_addr.s6_addr + 12, sizeof v4);
    return V4(v4, Port());
}

bool NetAddress::SameHost(const NetAddress& other) const {
    if (Family() != other.Family()) return false;
    if (IsV4()) return m_v4.sin_addr.s_addr == other.m_v4.sin_addr.s_addr;
    if (IsV6())
        return std::memcmp(&m_v6.sin6_addr, &other.m_v6.sin6_addr, sizeof m_v6.sin6_addr) == 0 &&
               m_v6.sin6_scope_id == other.m_v6.sin6_scope_id;
    // Neither family is set here; such addresses count as equal, in step with the hash, which
    // gives 0 for them.
    return true;
}

std::string NetAddress::Text() const {
    if (IsV4()) return DottedAddress(m_v4.sin_addr.s_addr);
    if (!IsV6()) return std::string();
    if (IsV4Mapped(m_v6.sin6_addr)) {
        DWORD v4 = 0;
        std::memcpy(&v4, m_v6.sin6_addr.s6_addr + 12, sizeof v4);
        return DottedAddress(v4);
    }
    char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 1] = {};
    inet_ntop(AF_INET6, &m_v6.sin6_addr, text, sizeof text);
    std::string result = text;
    if (m_v6.sin6_scope_id != 0) {
        char name[IF_NAMESIZE] = {};
        result += '%';
        // An index that no longer has an interface is written as a number, a form Parse also
        // reads.
        result += if_indextoname(m_v6.sin6_scope_id, name) != nullptr ? std::string(name)
                                                                       : std::to_string(m_v6.sin6_scope_id);
    }
    return result;
}

std::size_t NetAddressHostHash::operator()(const NetAddress& address) const {
    if (address.IsV4()) return std::hash<DWORD>()(address.V4Address());
    if (!address.IsV6()) return 0;
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address.Sockaddr());
    std::uint64_t halves[2];
    std::memcpy(halves, &v6->sin6_addr, sizeof halves);
    // Multiplying one half first makes their order count; a plain XOR would hash an address and
    // the one with its halves swapped alike.
    return std::hash<std::uint64_t>()(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ULL) ^ v6->sin6_scope_id);
}
