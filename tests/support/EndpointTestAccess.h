// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What tests reach inside the endpoint: its receive path without a socket, its report,
/// and its name cache.

#include "endpoint/NTPSocket.h"

struct EndpointTestAccess {
    static void HandleDatagram(CNTPSocket& endpoint, const CNTPTime& received, const unsigned char* data, int length,
                               const sockaddr_in& from, socklen_t fromLength, const CNTPTime* arrival = nullptr) {
        endpoint.HandleDatagram(received, data, length, from, fromLength, arrival);
        endpoint.SendReplies();
    }
    static void ReportMessage(CNTPSocket& endpoint, DWORD sender, const NTPPacket* packet) {
        endpoint.ReportMessage(sender, packet);
    }
    static const dnscache& Cache(const CNTPSocket& endpoint) { return endpoint.m_dnscache; }
};
