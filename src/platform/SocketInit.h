// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Start-up check of the socket layer.

/// True when this process can create an IPv4 UDP socket (one is created and closed).
bool AfxSocketInit();
