// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The records of the NTS key exchange as bytes: the client's request built, the server's
/// response parsed from whatever arrives, in pieces of any size, without a socket.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class KeRecordType : std::uint16_t {
    EndOfMessage = 0,
    NextProtocol = 1,
    Error = 2,
    Warning = 3,
    AeadAlgorithm = 4,
    NewCookie = 5,
    NtpServer = 6,
    NtpPort = 7,
};

/// The one next protocol the client asks for: NTPv4.
constexpr std::uint16_t kNextProtocolNtpV4 = 0;
/// The one algorithm the client offers, which every server supports.
constexpr std::uint16_t kAeadAesSivCmac256 = 15;
/// The critical bit of a record's type word.
constexpr std::uint16_t kCriticalBit = 0x8000;

/// Limits on what a response may hold; beyond them the response is refused, so a server
/// cannot make the client keep an unbounded amount.
constexpr std::size_t kKeMaxResponseBytes = 65536;
constexpr std::size_t kKeMaxCookies = 64;
constexpr std::size_t kKeMaxServerName = 255;

/// One record: `type` without the critical bit.
struct KeRecord {
    bool critical = false;
    std::uint16_t type = 0;
    std::vector<std::uint8_t> body;
};

/// The record's bytes: critical bit and type, body length, body (at most 65535 bytes).
std::vector<std::uint8_t> EncodeKeRecord(const KeRecord& record);
/// The client's request: next protocol NTPv4, algorithm AEAD_AES_SIV_CMAC_256, end of
/// message, all critical.
std::vector<std::uint8_t> BuildKeRequest();

/// Why a response is not usable.
enum class KeProblem {
    None,
    ServerError,        ///< an error record; `code` is its number
    ServerWarning,      ///< a warning record; `code` is its number (none is defined, so none is understood)
    UnknownCritical,    ///< a critical record of a type we do not know; `code` is the type
    NoNtpV4,            ///< the server does not offer NTPv4
    NoCommonAead,       ///< no algorithm record, or one without ours
    NoCookies,          ///< an end of message before any cookie
    Malformed,          ///< a record whose body does not fit its type; `detail` says which
    TooLarge,           ///< more bytes or cookies than the limits
};

/// What the server answered, once the end of message has come.
struct KeResponse {
    std::uint16_t aead = 0;
    std::vector<std::vector<std::uint8_t>> cookies;
    std::string ntpServer;        ///< empty: the key exchange server's own address
    std::uint16_t ntpPort = 123;  ///< 123 unless the server names another
};

/// The server's response fed as it arrives.
class KeResponseParser {
public:
    enum class State { NeedMore, Complete, Failed };

    /// Takes the next bytes; once Complete or Failed, further bytes are ignored.
    State Feed(const std::uint8_t* data, std::size_t size);
    State CurrentState() const { return m_state; }

    const KeResponse& Response() const { return m_response; }
    KeProblem Problem() const { return m_problem; }
    std::uint16_t Code() const { return m_code; }
    const std::string& Detail() const { return m_detail; }

private:
    void TakeRecords();
    void TakeRecord(bool critical, std::uint16_t type, const std::uint8_t* body, std::size_t length);
    void Finish();
    void Fail(KeProblem problem, std::uint16_t code = 0, std::string detail = std::string());

    State m_state = State::NeedMore;
    std::vector<std::uint8_t> m_pending;  ///< bytes of a record not yet whole
    std::size_t m_received = 0;
    bool m_sawNextProtocol = false;
    bool m_sawAead = false;
    KeResponse m_response;
    KeProblem m_problem = KeProblem::None;
    std::uint16_t m_code = 0;
    std::string m_detail;
};

/// The meaning of error record `code`, in words.
const char* KeErrorMeaning(std::uint16_t code);
