// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The lines the endpoint shows beside its reports.

#include <cstdint>
#include <string>

#include "platform/NetAddress.h"

/// Set-up goes on without port 123 when it cannot be bound.
constexpr const char* kPortInUseLine =
    "NTP Port already in use, using random source port for requests, won't trace Broadcasts";
/// Said after kPortInUseLine when the port was refused for lack of privilege; followed by
/// the path of the running program.
constexpr const char* kPortPermissionHint =
    "Only root may bind port 123; to let this program do it, run once: sudo setcap cap_net_bind_service=+ep ";
constexpr const char* kNoMulticastLine = "Couldn't add membership of multicast group, won't trace multicasts";
/// The same for the IPv6 socket and its groups ff02::101 and ff05::101.
constexpr const char* kPortInUseLine6 =
    "NTP Port already in use for IPv6, using random source port for IPv6 requests, won't trace IPv6 multicasts";
constexpr const char* kNoMulticastLine6 =
    "Couldn't add membership of IPv6 multicast groups, won't trace IPv6 multicasts";
constexpr const char* kNoAddressLine = "Couldn't determine address";
/// kNoAddressLine for `server`, one of several of a run.
std::string NoAddressLine(const std::string& server);
constexpr const char* kNotNTPLine = "Non NTP data received";
/// Said when a request to `to` could not be sent, for the system's cause `error` (errno,
/// or kNoKeyExchange).
std::string NotSentLine(const NetAddress& to, int error);
/// NotSentLine of a request given up because its server's NTS key exchange failed (the
/// exchange's own line says why).
constexpr const char* kNtsNotSentLine = "Couldn't send an NTS request: no key exchange worked";
/// Said when the report catches up after leaving `count` datagrams out.
std::string NotReportedLine(std::uint64_t count);
