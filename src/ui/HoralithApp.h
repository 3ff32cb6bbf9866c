#pragma once
/// The application: start-up checks, then the main dialog for the life of the program.

#include <functional>

#include "endpoint/EndpointOptions.h"
#include "platform/Types.h"

class CHoralithApp {
public:
    /// `socketInit` checks that sockets can be used and `options` set up the dialog's
    /// endpoint; tests replace both.
    explicit CHoralithApp(std::function<bool()> socketInit, const EndpointOptions& options = EndpointOptions{});
    CHoralithApp();

    /// Shows "Windows sockets initialization failed." when sockets cannot be used;
    /// otherwise runs the main dialog until it closes. FALSE either way: the program ends.
    BOOL InitInstance();

    /// The program's exit status after InitInstance: 1 when start-up failed, otherwise 0.
    int ExitCode() const { return m_startupFailed ? 1 : 0; }

private:
    std::function<bool()> m_socketInit;
    EndpointOptions m_options;
    bool m_startupFailed = false;
};
