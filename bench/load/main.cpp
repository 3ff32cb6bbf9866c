// SPDX-License-Identifier: GPL-3.0-or-later
// ntpload: NTP client requests against one server, closed or open loop; prints a
// key=value result line on standard output and a summary on standard error.
#include <cstdio>
#include <string>

#include "LoadOptions.h"
#include "LoadReport.h"
#include "LoadRun.h"

int main(int argc, char** argv) {
    LoadOptions options;
    std::string error;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(LoadUsage(), stdout);
        return 0;
    }
    if (!ParseLoadOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ntpload: %s\n%s", error.c_str(), LoadUsage());
        return 2;
    }
    LoadResult result;
    if (!RunLoad(options, result, error)) {
        std::fprintf(stderr, "ntpload: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", ResultLine(options, result).c_str());
    std::fflush(stdout);
    std::fputs(ResultSummary(options, result).c_str(), stderr);
    return 0;
}
