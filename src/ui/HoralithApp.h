// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The application: start-up checks, then the main dialog for the life of the program.

#include <functional>

#include "endpoint/EndpointOptions.h"
#include "platform/Types.h"
#include "run/RunSettings.h"

class dInterface;

/// What the command line asks of the window; the defaults open it as it always opens.
struct WindowStart {
    RunSettings run;                      ///< fills the server box, Repeat and Delay
    bool query = false;                   ///< presses Query once the window is up
    dInterface* record = nullptr;           ///< told of every message, when a record is kept
};

class CHoralithApp {
public:
    /// `socketInit` checks that sockets can be used, `start` is what the command line asks
    /// of the window, and `options` set up the dialog's endpoint; tests replace them.
    explicit CHoralithApp(std::function<bool()> socketInit, WindowStart start = {},
                          const EndpointOptions& options = EndpointOptions{});
    explicit CHoralithApp(WindowStart start = {});

    /// Shows "Windows sockets initialization failed." when sockets cannot be used;
    /// otherwise runs the main dialog until it closes. FALSE either way: the program ends.
    BOOL InitInstance();

    /// The program's exit status after InitInstance: 1 when start-up failed, otherwise 0.
    int ExitCode() const { return m_startupFailed ? 1 : 0; }

private:
    std::function<bool()> m_socketInit;
    WindowStart m_start;
    EndpointOptions m_options;
    bool m_startupFailed = false;
};
