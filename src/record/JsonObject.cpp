// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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

/// Appends `bytes` as a quoted JSON string. Runs of plain ASCII go in whole.
void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        std::size_t plain = 0;
        while (plain < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[plain]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++plain;
        }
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
    AppendJsonString(m_members, key);
    m_members += ':';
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
