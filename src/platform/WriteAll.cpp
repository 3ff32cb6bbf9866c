// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriteAll.h"

#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, std::string_view text, std::size_t& written) {
    written = 0;
    while (written < text.size()) {
        const ssize_t result = write(fd, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) continue;
        // A write that takes nothing and says no error cannot go on either.
        if (result <= 0) return result < 0 ? errno : EIO;
        written += static_cast<std::size_t>(result);
    }
    return 0;
}
