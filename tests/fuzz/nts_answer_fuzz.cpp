// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary datagrams to the check of an answer to an NTS request and to the listing
// of its extension fields, against one request whose keys and identifier are fixed, so the
// corpus can hold answers that authenticate.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nts/KeRecords.h"
#include "nts/NtsAnswer.h"
#include "NtsFuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const NtsRequestState state = NtsFuzzState();
    // The datagram in a buffer exactly its size, so the sanitizer sees any read past it.
    std::uint8_t* datagram = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size > 0) std::memcpy(datagram, data, size);

    const NtsAnswerCheck check = CheckNtsAnswer(datagram, size, state);
    if (!check.Authenticated() && (!check.cookies.empty() || NtsVerdictText(check.verdict).empty())) std::abort();
    if (check.cookies.size() > kKeMaxCookies) std::abort();
    if (HasExtensionFields(datagram, size) != (check.verdict != NtsVerdict::NotNts)) std::abort();
    for (const NtsCookie& cookie : check.cookies)
        if (cookie.empty() || cookie.size() > size) std::abort();
    if (NtsAnswerLine(check, check.cookies.size()).empty()) std::abort();
    for (const std::string& line : ListExtensionFields(datagram, size))
        if (line.empty() || line.size() > 200) std::abort();

    std::free(datagram);
    return 0;
}
