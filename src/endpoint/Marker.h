// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The marker that keeps some server messages out of the report.

/// Bytes 28..31 (the originate fraction) of server messages that are dropped unreported.
/// Our own requests never carry it in their transmit fraction, so no answer to one of them
/// can carry it.
constexpr unsigned char kServerMarker[4] = {'H', 'R', 'L', 'T'};
