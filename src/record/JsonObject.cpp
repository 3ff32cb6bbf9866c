// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonObject.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when there is none
/// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, or a code
/// point above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04X", c);
    out += escape;
}

bool Plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

/// The length of the run at the start of `bytes` that goes into a JSON string as it is:
/// printable ASCII but the quote and the backslash.
std::size_t PlainRun(std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    // Whether a word holds a byte below `n` (n at most 0x80), or a zero byte.
    const auto below = [](std::uint64_t word, std::uint64_t n) { return (word - kOnes * n) & ~word & kHighs; };
    std::size_t run = 0;
    // Eight bytes at a time while none of them needs a look of its own.
    for (; run + 8 <= bytes.size(); run += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + run, sizeof word);
        if ((word & kHighs) != 0 || below(word, 0x20) != 0 || below(word ^ (kOnes * '"'), 1) != 0 ||
            below(word ^ (kOnes * '\\'), 1) != 0)
            break;
    }
    while (run < bytes.size() && Plain(static_cast<unsigned char>(bytes[run]))) ++run;
    return run;
}

/// Appends `bytes` as a quoted JSON string. Runs of plain ASCII go in whole.
void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        const std::size_t plain = PlainRun(bytes);
        out.append(bytes.data(), plain);
        bytes.remove_prefix(plain);
        if (bytes.empty()) break;
        const auto c = static_cast<unsigned char>(bytes.front());
        std::size_t used = 1;
        if (c < 0x80) {
            AppendEscaped(out, c);
        } else if ((used = Utf8SequenceLength(bytes)) != 0) {
            out += bytes.substr(0, used);
        } else {
            used = 1;
            out += kReplacementCharacter;
        }
        bytes.remove_prefix(used);
    }
    out += '"';
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out;
    AppendJsonString(out, bytes);
    return out;
}

void JsonObject::Key(std::string_view key) {
    // No value ends in '{': only an object just opened, which has no member before this.
    if (m_members.back() != '{') m_members += ',';
    m_members += '"';
    m_members += key;
    m_members += "\":";
}

JsonObject& JsonObject::String(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonString(m_members, value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, double value) {
    if (!std::isfinite(value)) return Null(key);
    Key(key);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    m_members.append(text, end);
    return *this;
}

JsonObject& JsonObject::Integer(std::string_view key, long long value) {
    Key(key);
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    m_members.append(text, end);
    return *this;
}

JsonObject& JsonObject::Null(std::string_view key) {
    Key(key);
    m_members += "null";
    return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
    Key(key);
    m_members += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
    Key(key);
    m_members += value.m_members;
    m_members += '}';
    return *this;
}

JsonObject& JsonObject::Open(std::string_view key) {
    Key(key);
    m_members += '{';
    return *this;
}

JsonObject& JsonObject::Close() {
    m_members += '}';
    return *this;
}
