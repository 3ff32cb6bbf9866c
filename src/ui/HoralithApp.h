#pragma once
/// The application: start-up checks, then the main dialog for the life of the program.

#include <functional>

#include "platform/Types.h"

class CHoralithApp {
public:
    /// `socketInit` checks that sockets can be used; tests replace it.
    explicit CHoralithApp(std::function<bool()> socketInit);
    CHoralithApp();

    /// Shows "Windows sockets initialization failed." when sockets cannot be used;
    /// otherwise runs the main dialog until it closes. FALSE either way: the program ends.
    BOOL InitInstance();

    /// The program's exit status after InitInstance: 1 when start-up failed, otherwise 0.
    int ExitCode() const { return m_startupFailed ? 1 : 0; }

private:
    std::function<bool()> m_socketInit;
    bool m_startupFailed = false;
};
