// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Kiss codes: the four characters a stratum 0 message carries in its reference id to tell
/// the client why it gets no time.

#include <string>

#include "ntp/NTPPacket.h"

/// The kiss code of `header`: its reference id's four bytes as characters, when it has
/// stratum 0 and they are printable ASCII (a code shorter than four ends in zero bytes);
/// empty otherwise.
std::string KissCode(const NTPPacket& header);

/// What `code` means, in a few words; empty for a code no standard gives.
std::string KissCodeMeaning(const std::string& code);
