// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resources.h"

#include "ui/Resource.h"

std::string LoadResourceString(int nID) {
    switch (nID) {
        case IDS_ABOUTBOX:
            // The ampersand makes A the mnemonic where Qt shows this as a menu or button text.
            return "&About Horalith...";
        case IDP_SOCKETS_INIT_FAILED:
            return "Windows sockets initialization failed.";
        default:
            return std::string();
    }
}

QIcon LoadIcon(int nID) {
    QIcon icon;
    if (nID == IDR_MAINFRAME) {
        // Both sizes go into one icon, so Qt can pick the image that suits the size asked for.
        icon.addFile(QStringLiteral(":/horalith/icon128-32.png"), QSize(32, 32));
        icon.addFile(QStringLiteral(":/horalith/icon128-16.png"), QSize(16, 16));
    }
    return icon;
}
