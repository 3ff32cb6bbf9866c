// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoralithApp.h"

#include <QPushButton>
#include <QTimer>
#include <utility>

#include "platform/SocketInit.h"
#include "ui/HoralithDlg.h"
#include "ui/MessageBox.h"
#include "ui/Resource.h"
#include "ui/Resources.h"

// Runs the program as one modal dialog, after a socket set-up step that the caller can supply and
// that is otherwise AfxSocketInit. InitInstance returns FALSE on both paths, since the dialog has
// already closed by then; m_startupFailed is what tells a failed start apart.
CHoralithApp::CHoralithApp(std::function<bool()> socketInit, WindowStart start, const EndpointOptions& options)
    : m_socketInit(std::move(socketInit)), m_start(std::move(start)), m_options(options) {}

CHoralithApp::CHoralithApp(WindowStart start) : CHoralithApp([] { return AfxSocketInit(); }, std::move(start)) {}

BOOL CHoralithApp::InitInstance() {
    if (!m_socketInit()) {
        AfxMessageBox(LoadResourceString(IDP_SOCKETS_INIT_FAILED));
        m_startupFailed = true;
        return FALSE;
    }
    // A copy, so that adding the record sink leaves m_options unchanged.
    EndpointOptions options = m_options;
    if (m_start.record != nullptr) options.sinks.push_back(m_start.record);
    CHoralithDlg dlg(nullptr, options);
    dlg.Prefill(m_start.run);
    // Runs as soon as the dialog's own event loop does, that is once the window is up.
    if (m_start.query)
        QTimer::singleShot(0, &dlg, [&dlg] { qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_QUERY))->click(); });
    // Blocks until the dialog ends, which keeps the local dlg alive for the queued click.
    dlg.DoModal();
    return FALSE;
}
