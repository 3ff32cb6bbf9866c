// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The marker that keeps some server messages out of the report.

/// Bytes 28..31 (the originate fraction) of server messages that are dropped unreported.
/// As a big-endian word, 0x48524C54, it is no multiple of 4294967, so no answer to one of
/// our own requests (whose fractions all are) can carry it.
constexpr unsigned char kServerMarker[4] = {'H', 'R', 'L', 'T'};
