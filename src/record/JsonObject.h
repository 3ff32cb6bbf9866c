// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// One JSON object, written member by member in the order they are added.

#include <string>
#include <utility>
#include <string_view>

/// Keys are names of the program's own, written as they stand: letters, digits and
/// underscores. Strings may hold any bytes: valid UTF-8 passes through, quotes,
/// backslashes and control characters are escaped, and each byte that belongs to no valid
/// UTF-8 sequence becomes U+FFFD.
/// Numbers are written in the shortest form that reads back as the same double, with a
/// point whatever the process's locale; a number that is not finite is written as null.
class JsonObject {
public:
    /// An object whose text is expected to take about `room` bytes: they are set aside at once.
    explicit JsonObject(std::size_t room = 0) { m_members.reserve(room); }

    JsonObject& String(std::string_view key, std::string_view value);
    JsonObject& Number(std::string_view key, double value);
    JsonObject& Integer(std::string_view key, long long value);
    JsonObject& Null(std::string_view key);
    JsonObject& Bool(std::string_view key, bool value);
    JsonObject& Object(std::string_view key, const JsonObject& value);
    /// Starts an object as the value of `key`: the members added until Close() are its.
    JsonObject& Open(std::string_view key);
    /// Ends the object Open() started last.
    JsonObject& Close();

    /// The object as JSON text, on one line.
    std::string Text() const& { return m_members + '}'; }
    /// The same, taken out of an object no longer needed, without a copy.
    std::string Text() && {
        m_members += '}';
        return std::move(m_members);
    }

private:
    void Key(std::string_view key);

    std::string m_members{'{'};
};

/// `bytes` as a quoted JSON string (see JsonObject).
std::string JsonString(std::string_view bytes);
