// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks run under a QCoreApplication, whose event loop delivers the endpoint's
// datagrams as it does in the program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
