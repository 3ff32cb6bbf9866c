// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The endpoint's two process-wide values.

#include "platform/Types.h"

/// The machine's own IPv4 address (network byte order), found on the first datagram;
/// datagrams from it are dropped. 0 until found. Where the program's endpoint keeps it.
extern DWORD g_localAddress;
/// Number of the next reported message; counts up for the life of the program.
extern int g_nMsgCount;
