// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeRecords.h"

#include <algorithm>

#include "nts/NetworkWord.h"

namespace {

// Turns key exchange records into bytes and the server's byte stream back into checked records. On
// the way in, Feed buffers what arrives, TakeRecords cuts whole records off the front, and
// TakeRecord stores what each holds or ends the parse through Fail. An end of message leads to
// Finish, the one place that sets Complete. The state leaves NeedMore once and does not change
// again, so the first failure is the one reported.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

KeRecord WordRecord(KeRecordType type, std::uint16_t word) {
    KeRecord record{true, static_cast<std::uint16_t>(type), {}};
    PutWord(record.body, word);
    return record;
}

/// A host name or address as the server may name its NTP server: printable ASCII only, so
/// it can go into a log line and to a resolver as it is.
bool IsServerName(const std::uint8_t* body, std::size_t length) {
    // An empty name is refused here, so an empty `ntpServer` in the response keeps its meaning:
    // the server named none. The range below shuts out space (0x20) and DEL (0x7F) as well as
    // control characters.
    if (length == 0 || length > kKeMaxServerName) return false;
    return std::all_of(body, body + length, [](std::uint8_t c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

std::vector<std::uint8_t> EncodeKeRecord(const KeRecord& record) {
    std::vector<std::uint8_t> out;
    // The length goes out as 16 bits, so a longer body is cut to 65535 bytes. Without the clamp a
    // body of 65537 bytes would be announced as 1 byte, and the reader would take the rest for
    // further records.
    const std::size_t length = std::min<std::size_t>(record.body.size(), 0xFFFF);
    out.reserve(4 + length);
    // The mask keeps a type from setting the critical bit by itself: type 4 goes out as 0x8004
    // when critical, as 0x0004 when not.
    PutWord(out, static_cast<std::uint16_t>((record.critical ? kCriticalBit : 0) | (record.type & 0x7FFF)));
    PutWord(out, static_cast<std::uint16_t>(length));
    out.insert(out.end(), record.body.begin(), record.body.begin() + static_cast<std::ptrdiff_t>(length));
    return out;
}

std::vector<std::uint8_t> BuildKeRequest() {
    std::vector<std::uint8_t> request;
    // Gives 16 bytes: 80 01 00 02 00 00, then 80 04 00 02 00 0F, then 80 00 00 00. The end of
    // message has to stay last.
    for (const KeRecord& record : {WordRecord(KeRecordType::NextProtocol, kNextProtocolNtpV4),
                                   WordRecord(KeRecordType::AeadAlgorithm, kAeadAesSivCmac256),
                                   KeRecord{true, static_cast<std::uint16_t>(KeRecordType::EndOfMessage), {}}}) {
        const std::vector<std::uint8_t> bytes = EncodeKeRecord(record);
        request.insert(request.end(), bytes.begin(), bytes.end());
    }
    return request;
}

KeResponseParser::State KeResponseParser::Feed(const std::uint8_t* data, std::size_t size) {
    if (m_state != State::NeedMore || size == 0) return m_state;
    // Counts the bytes ever received, not those pending, so a long run of small records meets the
    // limit too. The check comes before the insert, so a refused piece is never buffered; exactly
    // 65536 bytes still pass.
    m_received += size;
    if (m_received > kKeMaxResponseBytes) {
        Fail(KeProblem::TooLarge, 0, "more than " + std::to_string(kKeMaxResponseBytes) + " bytes");
        return m_state;
    }
    m_pending.insert(m_pending.end(), data, data + size);
    TakeRecords();
    return m_state;
}

void KeResponseParser::TakeRecords() {
    std::size_t at = 0;
    while (m_state == State::NeedMore && m_pending.size() - at >= 4) {
        const std::uint16_t typeWord = NetworkWord(&m_pending[at]);
        const std::size_t length = NetworkWord(&m_pending[at + 2]);
        // The body is not all here yet. Nothing has been consumed, so the next Feed reads the same
        // header again: with a length of 100 and 60 body bytes buffered, the record waits for 40
        // more.
        if (m_pending.size() - at - 4 < length) break;
        TakeRecord((typeWord & kCriticalBit) != 0, typeWord & 0x7FFF, &m_pending[at + 4], length);
        at += 4 + length;
    }
    // Once the response is over nothing more is kept.
    if (m_state == State::NeedMore)
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
    else
        m_pending.clear();
}

// `body` points into m_pending, which is cut once the loop in TakeRecords ends, so whatever is
// kept must be copied.
void KeResponseParser::TakeRecord(bool critical, std::uint16_t type, const std::uint8_t* body, std::size_t length) {
    // A list of 16-bit numbers; an empty list says the server offers none.
    const auto needWords = [&](const char* what) {
        if (length % 2 == 0) return true;
        Fail(KeProblem::Malformed, type, std::string(what) + " record of " + std::to_string(length) + " bytes");
        return false;
    };
    switch (static_cast<KeRecordType>(type)) {
        case KeRecordType::EndOfMessage:
            if (length != 0) {
                Fail(KeProblem::Malformed, type, "end of message with a body");
                return;
            }
            Finish();
            return;
        case KeRecordType::NextProtocol:
            if (!needWords("next protocol")) return;
            // Set before the list is searched: the flag tells Finish that the record came,
            // whatever it held. An empty list passes needWords, matches nothing and so fails as
            // NoNtpV4.
            m_sawNextProtocol = true;
            for (std::size_t i = 0; i < length; i += 2)
                if (NetworkWord(body + i) == kNextProtocolNtpV4) return;
            Fail(KeProblem::NoNtpV4);
            return;
        case KeRecordType::Error:
            if (length != 2) {
                Fail(KeProblem::Malformed, type, "error record of " + std::to_string(length) + " bytes");
                return;
            }
            Fail(KeProblem::ServerError, NetworkWord(body));
            return;
        case KeRecordType::Warning:
            if (length != 2) {
                Fail(KeProblem::Malformed, type, "warning record of " + std::to_string(length) + " bytes");
                return;
            }
            Fail(KeProblem::ServerWarning, NetworkWord(body));
            return;
        case KeRecordType::AeadAlgorithm:
            if (!needWords("algorithm")) return;
            m_sawAead = true;
            for (std::size_t i = 0; i < length; i += 2)
                if (NetworkWord(body + i) == kAeadAesSivCmac256) {
                    m_response.aead = kAeadAesSivCmac256;
                    return;
                }
            Fail(KeProblem::NoCommonAead);
            return;
        case KeRecordType::NewCookie:
            if (length == 0) {
                Fail(KeProblem::Malformed, type, "empty cookie");
                return;
            }
            // Checked before adding, so 64 cookies are accepted and a 65th fails the whole
            // response instead of being dropped.
            if (m_response.cookies.size() >= kKeMaxCookies) {
                Fail(KeProblem::TooLarge, 0, "more than " + std::to_string(kKeMaxCookies) + " cookies");
                return;
            }
            m_response.cookies.emplace_back(body, body + length);
            return;
        case KeRecordType::NtpServer:
            if (!IsServerName(body, length)) {
                Fail(KeProblem::Malformed, type, "NTP server name that is not a host name or address");
                return;
            }
            // A repeated record replaces the earlier name; the port below behaves the same way.
            m_response.ntpServer.assign(reinterpret_cast<const char*>(body), length);
            return;
        case KeRecordType::NtpPort:
            if (length != 2) {
                Fail(KeProblem::Malformed, type, "NTP port record of " + std::to_string(length) + " bytes");
                return;
            }
            m_response.ntpPort = NetworkWord(body);
            return;
    }
    // A type we do not know: skipped unless the server says we must understand it.
    if (critical) Fail(KeProblem::UnknownCritical, type);
}

void KeResponseParser::Finish() {
    // The order decides which problem is named when several records are absent: a bare end of
    // message reports NoNtpV4, not NoCookies.
    if (!m_sawNextProtocol)
        Fail(KeProblem::NoNtpV4);
    else if (!m_sawAead)
        Fail(KeProblem::NoCommonAead);
    else if (m_response.cookies.empty())
        Fail(KeProblem::NoCookies);
    else
        m_state = State::Complete;
}

// Leaves m_response as it was, perhaps partly filled, so a caller must see Complete before using
// Response().
void KeResponseParser::Fail(KeProblem problem, std::uint16_t code, std::string detail) {
    m_state = State::Failed;
    m_problem = problem;
    m_code = code;
    m_detail = std::move(detail);
}

const char* KeErrorMeaning(std::uint16_t code) {
    switch (code) {
        case 0: return "unrecognized critical record: it did not understand our request";
        case 1: return "bad request";
        case 2: return "internal server error";
        default: return "an error number this program does not know";
    }
}
