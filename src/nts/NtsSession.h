// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What a server's requests share after a key exchange: its keys, its cookie jar and the
/// NTP server it sent us to. Made from the exchange's outcome, used on one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CookieJar.h"
#include "KeOutcome.h"
#include "NtsAnswer.h"
#include "NtsRequest.h"

class NtsSession {
public:
    /// The keys and cookies of an exchange that worked.
    explicit NtsSession(const KeOutcome& outcome);

    /// A request with the 48 bytes of `header` that takes one cookie and asks for enough
    /// to fill the jar again; `state` is what the table of sent requests keeps for it. None
    /// when the jar is empty: the key exchange must run again first.
    std::optional<std::vector<std::uint8_t>> Request(const std::uint8_t* header, NtsRequestState& state);
    /// Checks an answer to a request of this session or of an earlier one; the new cookies
    /// of an authenticated answer go into the jar when they were sealed for this session's
    /// keys (an answer to a request before the last exchange brings cookies no longer of use).
    NtsAnswerCheck Accept(const std::uint8_t* data, std::size_t size, const NtsRequestState& state);

    std::size_t CookiesLeft() const { return m_jar.Size(); }
    std::uint16_t Aead() const { return m_aead; }
    const std::string& NtpServer() const { return m_ntpServer; }
    unsigned short NtpPort() const { return m_ntpPort; }

private:
    std::shared_ptr<const NtsKeys> m_keys;
    CookieJar m_jar;
    std::uint16_t m_aead = 0;
    std::string m_ntpServer;
    unsigned short m_ntpPort = 123;
};
