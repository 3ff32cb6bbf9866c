// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the key exchange's response parser, as TLS hands them over.
//
// Input layout: byte 0 sets the size of the pieces the rest arrives in (1 to 256 bytes), the
// rest is what the server sent. Whatever it holds, the parser ends in one state, within
// its limits, and its failure makes one line.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nts/KeOutcome.h"
#include "nts/KeRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
    KeResponseParser parser;
    for (std::size_t at = 1; at < size; at += piece) {
        // Each piece in a buffer of its own size, so the sanitizer sees any read past it.
        const std::size_t length = std::min(piece, size - at);
        std::vector<std::uint8_t> bytes(data + at, data + at + length);
        parser.Feed(bytes.data(), bytes.size());
    }
    const KeResponse& response = parser.Response();
    switch (parser.CurrentState()) {
        case KeResponseParser::State::Complete:
            if (response.cookies.empty() || response.cookies.size() > kKeMaxCookies ||
                response.aead != kAeadAesSivCmac256 || response.ntpServer.size() > kKeMaxServerName ||
                parser.Problem() != KeProblem::None)
                std::abort();
            break;
        case KeResponseParser::State::Failed: {
            if (parser.Problem() == KeProblem::None) std::abort();
            KeOutcome outcome;
            outcome.host = "nts.example";
            outcome.port = 4460;
            outcome.failure = KeFailure::Malformed;
            outcome.code = parser.Code();
            outcome.detail = parser.Detail();
            if (KeLine(outcome).find('\n') != std::string::npos) std::abort();
            break;
        }
        case KeResponseParser::State::NeedMore:
            if (parser.Problem() != KeProblem::None) std::abort();
            break;
    }
    return 0;
}
