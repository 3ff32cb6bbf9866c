// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Writing a whole text to a descriptor.

#include <cstddef>
#include <string_view>

/// Writes all of `text` to `fd`, going on after a partial write or an interrupted call.
/// 0 when all of it was written; otherwise the errno of the call that failed, with
/// `written` the bytes that went out before it.
int WriteAll(int fd, std::string_view text, std::size_t& written);
