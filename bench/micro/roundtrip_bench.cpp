// SPDX-License-Identifier: GPL-3.0-or-later
// One whole receive-answer-report: client requests from 127.0.0.2 travel over loopback to
// an endpoint on its own threads, which answers them and reports them into a counting sink.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <chrono>

#include "LoopbackResolver.h"
#include "endpoint/NTPSocket.h"
#include "ntp/NTPPacket.h"
#include "platform/AddressText.h"
#include "platform/NetAddress.h"
#include "time/NTPClock.h"

namespace {

/// Counts what the endpoint reports instead of showing it.
class CountingSink : public dInterface {
public:
    void ShowText(std::string) override { ++lines; }
    void MessageReceived(const ReportedMessage& message) override {
        lines += static_cast<long>(message.lines.size());
        ++messages;
    }

    std::atomic<long> lines{0};
    std::atomic<long> messages{0};
};

/// A non-blocking UDP socket on 127.0.0.2 that sends client requests to the endpoint.
class Client {
public:
    explicit Client(unsigned short endpointPort) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const NetAddress local = NetAddress::V4(inet_addr("127.0.0.2"));
        m_ready = m_fd >= 0 && bind(m_fd, local.Sockaddr(), local.Length()) == 0;
        m_endpoint = NetAddress::V4(inet_addr("127.0.0.1"), endpointPort);
    }
    ~Client() {
        if (m_fd >= 0) close(m_fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Ready() const { return m_ready; }

    void SendRequest() {
        CNTPClock clock;
        const NTPBuffer request = BuildClientRequest(clock.Now());
        sendto(m_fd, request.data(), kNTPHeaderLength, 0, m_endpoint.Sockaddr(), m_endpoint.Length());
    }

    /// Waits up to `timeoutMs` for a reply to come.
    void Wait(int timeoutMs) {
        pollfd readable{m_fd, POLLIN, 0};
        poll(&readable, 1, timeoutMs);
    }

    /// Reads every reply already queued; how many there were.
    int DrainReplies() {
        int replies = 0;
        unsigned char reply[kReceiveBufferLength];
        while (recv(m_fd, reply, sizeof reply, MSG_DONTWAIT) >= kNTPHeaderLength) ++replies;
        return replies;
    }

private:
    int m_fd = -1;
    bool m_ready = false;
    NetAddress m_endpoint;
};


/// Sends `window` requests at once, then waits until all are answered.
void BM_ReceiveReportReply(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    static LoopbackResolver resolver;  // outlives the resolver's worker threads
    CountingSink sink;
    EndpointOptions options;
    options.resolver = &resolver;
    options.port = 0;  // any free port
    options.probeAddress = "127.0.0.1";
    CNTPSocket endpoint(options);
    if (!endpoint.Init(&sink)) {
        state.SkipWithError("the endpoint did not start");
        return;
    }
    Client client(BoundPort(endpoint.m_hSocket));
    if (!client.Ready()) {
        state.SkipWithError("cannot bind 127.0.0.2");
        return;
    }
    const long setupLines = sink.lines;

    for (auto _ : state) {
        for (int i = 0; i < window; ++i) client.SendRequest();
        int answered = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (answered < window) {
            client.Wait(10);
            answered += client.DrainReplies();
            if (std::chrono::steady_clock::now() > giveUp) {
                state.SkipWithError("requests went unanswered");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * window);
    endpoint.Shutdown();
    state.counters["lines_per_msg"] =
        sink.messages > 0 ? static_cast<double>(sink.lines - setupLines) / static_cast<double>(sink.messages) : 0;
}
BENCHMARK(BM_ReceiveReportReply)->Arg(1)->Arg(64);

}  // namespace
