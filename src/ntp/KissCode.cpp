// SPDX-License-Identifier: GPL-3.0-or-later
#include "KissCode.h"

#include <cstring>

namespace {

struct Meaning {
    const char* code;
    const char* meaning;
};

/// The codes of NTP version 4 and of NTS.
constexpr Meaning kMeanings[] = {
    {"ACST", "the association belongs to a unicast server"},
    {"AUTH", "server authentication failed"},
    {"AUTO", "autokey sequence failed"},
    {"BCST", "the association belongs to a broadcast server"},
    {"CRYP", "cryptographic authentication or identification failed"},
    {"DENY", "access denied by the server"},
    {"DROP", "lost peer in symmetric mode"},
    {"INIT", "the association has not yet synchronised for the first time"},
    {"MCST", "the association belongs to a dynamically discovered server"},
    {"NKEY", "no key found"},
    {"NTSN", "the NTS cookie could not be used: a new key exchange is needed"},
    {"RATE", "rate exceeded: the server asks for fewer requests"},
    {"RMOT", "alteration of association from a remote host"},
    {"RSTR", "access denied by the server's local policy"},
    {"STEP", "the server's time was stepped and it has not synchronised since"},
};

}  // namespace

std::string KissCode(const NTPPacket& header) {
    if (header.stratum != 0) return std::string();
    char bytes[sizeof header.ref_id];
    std::memcpy(bytes, &header.ref_id, sizeof bytes);
    std::string code;
    for (const char byte : bytes) {
        if (byte == '\0') break;
        if (byte < 0x21 || byte > 0x7E) return std::string();
        code += byte;
    }
    return code;
}

std::string KissCodeMeaning(const std::string& code) {
    for (const Meaning& known : kMeanings)
        if (code == known.code) return known.meaning;
    return std::string();
}
