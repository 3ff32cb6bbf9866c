// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A server as people write it: a host (name or address) and, when it is not NTP's own,
/// a port.

#include <string>

/// The NTP port, which a server text without one stands for.
constexpr unsigned short kNTPPort = 123;
/// The highest port there is; the lowest is 1.
constexpr unsigned short kHighestPort = 65535;

struct HostPort {
    std::string host;  ///< a name, a dotted IPv4 address or an IPv6 address without brackets
    unsigned short port = kNTPPort;
};

/// Reads `text`: "name", "192.0.2.1", "2001:db8::1" and "[2001:db8::1]" stand for port
/// 123; "name:port", "192.0.2.1:port" and "[2001:db8::1]:port" for that port. An IPv6
/// address without brackets has no port: every colon belongs to the address. False, with
/// a sentence that says why in `error`, for a port that is not a number from 1 to 65535,
/// an empty host, or brackets that do not close.
bool SplitHostPort(const std::string& text, HostPort& server, std::string& error);

/// `text` as a port: decimal digits only, 1 to kHighestPort; false for anything else.
bool ReadPort(const std::string& text, unsigned short& port);

/// Whether a server's text names `port`: any but 123, and 0, which is no port at all (an
/// address that came without one).
constexpr bool NamesPort(unsigned short port) { return port != kNTPPort && port != 0; }

/// The text SplitHostPort reads back as `host` and `port`: the host alone when NamesPort
/// is false, otherwise "host:port", an IPv6 address in brackets ("[2001:db8::1]:port").
std::string JoinHostPort(const std::string& host, unsigned short port);
