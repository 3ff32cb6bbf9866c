// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressText.h"

#include <arpa/inet.h>

#include <cstring>

// Writes an IPv4 address as text and looks up a socket's local port, keeping no state between
// calls.
std::string DottedAddress(DWORD address) {
    // The bytes in network order, as inet_ntop writes them, without its printf.
    unsigned char bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    char text[INET_ADDRSTRLEN];
    std::size_t length = 0;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        const unsigned byte = bytes[i];
        if (i != 0) text[length++] = '.';
        if (byte >= 100) text[length++] = static_cast<char>('0' + byte / 100);
        // Tests the whole byte, so 105 keeps its inner zero (105 / 10 % 10 = 0) while 7 gets no
        // leading one.
        if (byte >= 10) text[length++] = static_cast<char>('0' + byte / 10 % 10);
        text[length++] = static_cast<char>('0' + byte % 10);
    }
    return std::string(text, length);
}

unsigned short BoundPort(int fd) {
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) return 0;
    // A socket not yet bound also gives 0.
    return ntohs(sa.sin_port);
}
