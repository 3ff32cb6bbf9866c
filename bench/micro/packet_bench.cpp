// SPDX-License-Identifier: GPL-3.0-or-later
// The pure steps of answering a request: decoding its header into the report's lines,
// and building the reply.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include "ntp/NTPPacket.h"
#include "ntp/Report.h"

namespace {

/// Names every address alike, so only the decoding and formatting are measured.
class FixedName : public NameLookup {
public:
    std::string Lookup(const NetAddress&) override { return "bench-client.example"; }
};

/// A client request as another host sends it, taken at 2026-06-01 12:00:00.250.
NTPPacket ClientRequest() {
    const CNTPTime t(3989304000U, 1073741824U);
    const NTPBuffer bytes = BuildClientRequest(t);
    return ReadPacket(bytes.data());
}

void BM_FormatReport(benchmark::State& state) {
    const NTPPacket request = ClientRequest();
    const CNTPTime t4(3989304000U, 1288490188U);
    const NetAddress sender = NetAddress::V4(inet_addr("127.0.0.2"));
    FixedName names;
    int number = 0;
    for (auto _ : state) {
        ReportLines lines = FormatReport(number++, sender, request, t4, names);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatReport);

void BM_BuildReply(benchmark::State& state) {
    const NTPPacket request = ClientRequest();
    const CNTPTime received(3989304000U, 1288490188U);
    const CNTPTime transmitted(3989304000U, 1292785155U);
    for (auto _ : state) {
        NTPBuffer reply = BuildReply(received, transmitted, request, kModeServer);
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildReply);

}  // namespace
