// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The scheduling priority of one thread of the program.

/// Raises the calling thread's nice value by `steps` (Linux keeps one per thread), so the
/// other threads of the program get a CPU first whenever both want one. False when the
/// system refuses.
bool LowerThisThreadsPriority(int steps);
