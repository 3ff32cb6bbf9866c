// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

// Reads the calling thread's nice value and sets it `steps` higher.
bool LowerThisThreadsPriority(int steps) {
    const id_t thread = static_cast<id_t>(gettid());
    // A nice value of -1 is valid, so only errno tells it from a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) return false;
    return setpriority(PRIO_PROCESS, thread, current + steps) == 0;
}
