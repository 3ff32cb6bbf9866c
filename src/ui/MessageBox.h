// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Modal message boxes in the application's name.

#include <string>

/// Shows `text` with an exclamation icon and an OK button, captioned with the application's
/// title (the executable's name), and waits until the user closes it. Timers and sockets
/// go on being served meanwhile.
void AfxMessageBox(const std::string& text);
