// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary datagrams through the endpoint's receive path into a report.
//
// Input layout: byte 0 picks the sender's address and the arrival stamp, the rest is the datagram as read from
// the socket. Names come from a resolver that derives them from the address, up to far
// longer than any buffer, so every report line is formatted from hostile text too. One
// endpoint lives across all inputs, with a small name cache and a resolver that is
// sometimes slow and sometimes later than the wait, so the cache fills, forgets, and
// takes in names that come late, as on a busy network.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "endpoint/NTPSocket.h"
#include "ntp/Report.h"
#include "platform/AddressText.h"
#include "platform/Resolver.h"
#include "support/EndpointTestAccess.h"
#include "support/FakeClock.h"
#include "time/NTPClock.h"

namespace {

constexpr DWORD kOwnAddress = 0x0100000A;  // 10.0.0.1 in network byte order

/// Names an address by its last byte: 0 has no name, n has a name of 3n characters.
class DerivedResolver : public Resolver {
public:
    bool HostName(std::string& name) override {
        name = "fuzzhost";
        return true;
    }
    bool HostByName(const std::string&, int, std::vector<NetAddress>& addresses) override {
        addresses = {NetAddress::V4(kOwnAddress)};
        return true;
    }
    bool HostByAddr(const NetAddress& address, std::string& name) override {
        const unsigned last = ntohl(address.V4Address()) & 0xFF;
        // One address in sixteen answers after the wait is over, one more takes a while.
        if (last % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (last % 16 == 14) std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (last == 0) return false;
        name.assign(3 * last, static_cast<char>('a' + last % 26));
        return true;
    }
};

/// Checks what a report must look like: nothing, the one non-NTP datagram, or one message
/// of seven lines, every line within the line buffer.
class CheckingSink : public dInterface {
public:
    void ShowText(std::string) override { std::abort(); }
    void MessageReceived(const ReportedMessage& message) override {
        if (reports != 0) std::abort();
        for (const std::string& line : message.lines)
            if (line.empty() || line.size() >= kReportLineBuffer) std::abort();
        ++reports;
    }
    void NotNTPReceived(const ReportedDatagram& datagram) override {
        if (reports != 0 || IsNTPLength(datagram.length)) std::abort();
        ++reports;
    }
    void NotReported(const LeftOut&) override { std::abort(); }
    /// Ready for the next input.
    void Reset() { reports = 0; }

private:
    int reports = 0;
};

DWORD SenderFor(std::uint8_t selector) {
    switch (selector & 3) {
        case 0: return kOwnAddress;
        case 1: return htonl(0x0A000000U | selector);  // 10.0.0.x: a name of 3x characters
        case 2: return htonl(0xC0000200U);             // 192.0.2.0: no name
        default: return htonl(0x7F000000U | selector);
    }
}

/// A small cache that waits a millisecond for names, so inputs fill it, push names out of
/// it and see names come late, fast enough to run millions of them.
EndpointOptions FuzzOptions(Resolver& resolver, SystemClock& clock, dInterface& sink) {
    EndpointOptions options;
    options.sinks = {&sink};
    options.port = 0;
    options.nameCacheCapacity = 64;
    options.nameWait = std::chrono::milliseconds(1);
    options.resolver = &resolver;
    options.clock = &clock;
    options.localAddress = kOwnAddress;
    options.threads = false;
    return options;
}

/// The endpoint every input goes to, and what it works with.
struct Target {
    Target() : endpoint(FuzzOptions(resolver, clock, sink)) {}
    DerivedResolver resolver;
    FakeClock clock{2026, 12, 15, 21, 0, 0, 500};
    CheckingSink sink;
    CNTPSocket endpoint;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: the name workers are not joined, and one may still be calling its
    // resolver when the process exits.
    static Target& target = *new Target;
    if (size == 0 || size - 1 > static_cast<std::size_t>(kReceiveBufferLength)) return 0;

    // The receive buffer is exactly as large as the datagram, so the sanitizer sees any
    // read past what arrived.
    const std::size_t length = size - 1;
    unsigned char* datagram = static_cast<unsigned char*>(std::malloc(length == 0 ? 1 : length));
    if (length > 0) std::memcpy(datagram, data + 1, length);

    const NetAddress from = NetAddress::V4(SenderFor(data[0]), 123);

    target.sink.Reset();
    // The top bit of byte 0 says whether the kernel stamped the arrival.
    const timespec stamped{1797368400, 500000000};
    EndpointTestAccess::Deliver(target.endpoint, datagram, static_cast<int>(length), from,
                                (data[0] & 0x80) != 0 ? &stamped : nullptr);
    std::free(datagram);
    return 0;
}
