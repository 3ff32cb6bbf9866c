#include "AddressText.h"

#include <arpa/inet.h>

std::string DottedAddress(DWORD address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}
