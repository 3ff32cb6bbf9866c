// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// An endpoint on a loopback port of its own, stepped by the test, a recording sink, a
/// resolver that never leaves the process, and peers on other loopback addresses that send
/// it datagrams.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "endpoint/NTPSocket.h"
#include "endpoint/RunBook.h"
#include "support/EndpointTestAccess.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingSink.h"
#include "support/Stepping.h"
#include "support/UdpPeer.h"

/// A 48-byte header with the given first byte and a recognisable transmit timestamp.
inline Datagram Header(unsigned char byte0, std::size_t length = 48) {
    Datagram d(length, 0);
    if (length > 0) d[0] = byte0;
    if (length >= 48) {
        d[1] = 2;
        const unsigned char transmit[8] = {0xCF, 0x48, 0x6E, 0xB5, 0x12, 0x34, 0x56, 0x78};
        std::memcpy(d.data() + 40, transmit, sizeof transmit);
    }
    return d;
}

/// A run numbered `number` of the servers `given`, ticking every `delayMs`.
inline std::shared_ptr<const RunBook> Book(unsigned number, std::vector<std::string> given = {}, UINT delayMs = 0) {
    return std::make_shared<RunBook>(number, std::move(given), delayMs);
}

class EndpointFixture : public ::testing::Test {
protected:
    /// `arrivalStamps` false: the endpoint reads the clock instead of the kernel's stamps.
    /// `fakeClock`: the clock is `clock`, which the test sets; otherwise the machine's.
    /// `ownAddress`: the machine's address the endpoint starts with; 0: it finds it.
    /// `queueCapacity`: the room between the engine and the report.
    explicit EndpointFixture(bool arrivalStamps = true, bool fakeClock = false, const char* ownAddress = nullptr,
                             std::size_t queueCapacity = kReportQueueCapacity)
        : endpoint(Options(arrivalStamps, fakeClock, ownAddress, queueCapacity)),
          findsOwnAddress(ownAddress == nullptr) {}

    EndpointOptions Options(bool arrivalStamps, bool fakeClock, const char* ownAddress,
                            std::size_t queueCapacity = kReportQueueCapacity) {
        EndpointOptions options;
        options.reportQueueCapacity = queueCapacity;
        options.port = 0;
        options.arrivalStamps = arrivalStamps;
        options.resolver = &resolver;
        options.threads = false;
        if (ownAddress != nullptr) options.localAddress = Address(ownAddress);
        if (fakeClock) options.clock = &clock;
        return options;
    }

    static constexpr const char* kPeerAddress = "127.0.0.3";
    static constexpr const char* kBarrierAddress = "127.0.0.4";

    void SetUp() override {
        resolver.AddName(kBarrierAddress, "barrier.test");
        ASSERT_TRUE(peer.Bound()) << peer.error;
        ASSERT_TRUE(barrier.Bound()) << barrier.error;
        ASSERT_TRUE(endpoint.Init(&sink));
        port = BoundPort(endpoint.m_hSocket);
        // The machine's name is looked up on a worker as the endpoint opens, and on a busy
        // machine it may be asked after Init has stopped waiting: tests begin once it has
        // been, so the lookups they count are their own.
        if (findsOwnAddress) {
            ASSERT_TRUE(PumpUntil([this] { return resolver.ForwardLookups() == 1; }));
        }
    }

    /// Sends `datagram` from the peer, then waits until the endpoint has handled it: a
    /// broadcast from a second peer, handled after it, is reported and then taken away.
    void Deliver(const Datagram& datagram) {
        ASSERT_TRUE(peer.SendTo(datagram, "127.0.0.1", port));
        WaitForBarrier();
    }

    void WaitForBarrier() {
        ASSERT_TRUE(barrier.SendTo(Header(0x1D), "127.0.0.1", port));
        // Its report names it, or shows its address when the resolver's worker has not
        // answered within the name wait, as on a busy machine.
        auto barrierSeen = [this] {
            if (sink.lines.size() < 7) return false;
            const std::string& first = sink.lines[sink.lines.size() - 7];
            return first.find(" barrier.test Mode: 5(broadcast)") != std::string::npos ||
                   first.find(std::string(" ") + kBarrierAddress + " Mode: 5(broadcast)") != std::string::npos;
        };
        ASSERT_TRUE(PumpUntil(barrierSeen)) << "the endpoint did not handle its datagrams";
        barrierNamed = sink.lines[sink.lines.size() - 7].find(" barrier.test ") != std::string::npos;
        sink.lines.resize(sink.lines.size() - 7);
        sink.linesAtMessage.pop_back();
        --sink.messages;
    }

    /// Sends barriers until one is reported by its name, so that no lookup of it is still
    /// on its way (before a test makes the resolver silent or slow); false after 5 s.
    bool WaitForBarrierName() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            WaitForBarrier();
            if (::testing::Test::HasFatalFailure()) return false;
            if (barrierNamed) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    /// The next datagram the endpoint sent to the peer, if any is already there.
    bool ReplyToPeer(Datagram& reply) { return peer.Receive(reply, nullptr, 0); }

    /// Steps the endpoint until `done` or `timeoutMs` pass.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return StepUntil(endpoint, done, timeoutMs);
    }

    /// The machine's address as the endpoint has it.
    DWORD OwnAddress() const { return EndpointTestAccess::OwnAddress(endpoint); }

    /// Names the machine testhost at 127.0.0.1 before the endpoint looks for its address.
    struct OwnName {
        explicit OwnName(FakeResolver& r) { r.AddAddress("testhost", "127.0.0.1"); }
    };

    FakeResolver resolver;
    OwnName ownName{resolver};
    FakeClock clock{2010, 3, 15, 8, 30, 45, 500};
    RecordingSink sink;
    CNTPSocket endpoint;
    const bool findsOwnAddress;  ///< no address given: the endpoint looks up the machine's name
    UdpPeer peer{kPeerAddress};
    UdpPeer barrier{kBarrierAddress};
    unsigned short port = 0;
    bool barrierNamed = false;  ///< the last barrier's report named it
};
