// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketInit.h"

#include <sys/socket.h>
#include <unistd.h>

// Probes with a throwaway datagram socket; no descriptor is kept on either path.
bool AfxSocketInit() {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    close(probe);
    return true;
}
