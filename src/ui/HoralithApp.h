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

private:
    std::function<bool()> m_socketInit;
};
