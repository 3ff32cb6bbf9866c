// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Runs the Qt event loop until a condition holds, so socket notifications are delivered.

#include <functional>

/// Processes events until `done` returns true or `timeoutMs` pass; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
