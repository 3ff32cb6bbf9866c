// SPDX-License-Identifier: GPL-3.0-or-later
// shifted_ntp_server ADDRESS SHIFT_MS: the tests' NTP server whose clock runs SHIFT_MS
// ahead of the machine's, on ADDRESS port 123, until SIGINT or SIGTERM. For pictures of
// a server that disagrees (docs/servers.sh), as the machine has only one clock.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ShiftedNtpServer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ADDRESS SHIFT_MS\n", argv[0]);
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the server's thread starts, so only sigwait below takes them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    const ShiftedNtpServer server(argv[1], 123, std::chrono::milliseconds(std::atoi(argv[2])));
    if (!server.Running()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
