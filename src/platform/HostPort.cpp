// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostPort.h"

// Splits server text into host and port, and joins them again. SplitHostPort tries brackets first,
// then a single colon, and takes any other text as a host alone. It checks the port through
// ReadPort and fills in its result only after the last check, so a failure leaves the caller's
// server as it was.
bool ReadPort(const std::string& text, unsigned short& port) {
    // Five digits keep the value at 99999 or below, so the sum cannot overflow before the range
    // check.
    if (text.empty() || text.size() > 5) return false;
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > kHighestPort) return false;
    port = static_cast<unsigned short>(value);
    return true;
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool SplitHostPort(const std::string& text, HostPort& server, std::string& error) {
    std::string host = text;
    std::string port;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            error = Quoted(text) + ": the bracket around the address is not closed.";
            return false;
        }
        // In "[::1]:123" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // rest is ":123".
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                error = Quoted(text) + ": only a port, after a colon, may follow the address in brackets.";
                return false;
            }
            hasPort = true;
            // May be empty, as in "[::1]:"; hasPort then makes ReadPort refuse it instead of the
            // default applying.
            port = rest.substr(1);
        }
    } else if (const std::size_t colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        // One colon: host and port. More than one: an IPv6 address, which has no port.
        host = text.substr(0, colon);
        hasPort = true;
        port = text.substr(colon + 1);
    }
    // Both "[]" and ":123" end here.
    if (host.empty()) {
        error = Quoted(text) + ": a server name or address must come before the port.";
        return false;
    }
    unsigned short number = kNTPPort;
    if (hasPort && !ReadPort(port, number)) {
        error = Quoted(text) + ": the port must be a number from 1 to 65535.";
        return false;
    }
    server.host = host;
    server.port = number;
    return true;
}

std::string JoinHostPort(const std::string& host, unsigned short port) {
    if (!NamesPort(port)) return host;
    const std::string portText = std::to_string(port);
    // Without brackets, SplitHostPort would read the port as part of the IPv6 address.
    if (host.find(':') != std::string::npos) return "[" + host + "]:" + portText;
    return host + ":" + portText;
}
