// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// What tests reach inside the endpoint: its engine without a socket, and its name cache.

#include "endpoint/NTPSocket.h"
#include "platform/AddressText.h"

struct EndpointTestAccess {
    /// Hands `length` bytes from `from` to the engine as if it had just read them, stamped
    /// with `arrival` by the kernel or not, then reports what it handed on.
    static void Deliver(CNTPSocket& endpoint, const unsigned char* data, int length, const NetAddress& from,
                        const timespec* arrival = nullptr) {
        ReceivedDatagram d;
        d.data = data;
        d.length = length;
        d.from = from;
        if (arrival != nullptr) {
            d.stamped = true;
            d.arrival = *arrival;
        }
        endpoint.m_engine.Take({d});
        CatchUp(endpoint);
    }
    /// Lets the engine alone wait up to `timeoutMs` and do what came; the report stage
    /// is left behind.
    static void StepEngine(CNTPSocket& endpoint, int timeoutMs) { endpoint.m_engine.RunOnce(timeoutMs); }
    /// Lets the report stage catch up with everything handed on.
    static void CatchUp(CNTPSocket& endpoint) {
        while (endpoint.m_report.Drain()) {
        }
    }
    static const dnscache& Cache(const CNTPSocket& endpoint) { return endpoint.m_report.Cache(); }
    static DWORD OwnAddress(const CNTPSocket& endpoint) { return endpoint.m_own.Current(); }
    /// The port of the IPv6 socket; 0 when it is not open.
    static unsigned short Port6(const CNTPSocket& endpoint) {
        return endpoint.m_socket6.m_hSocket == INVALID_SOCKET ? 0 : BoundPort(endpoint.m_socket6.m_hSocket);
    }
};
