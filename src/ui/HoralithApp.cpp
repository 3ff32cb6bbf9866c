#include "HoralithApp.h"

#include <utility>

#include "platform/SocketInit.h"
#include "ui/HoralithDlg.h"
#include "ui/MessageBox.h"
#include "ui/Resource.h"
#include "ui/Resources.h"

CHoralithApp::CHoralithApp(std::function<bool()> socketInit, const EndpointOptions& options)
    : m_socketInit(std::move(socketInit)), m_options(options) {}

CHoralithApp::CHoralithApp() : CHoralithApp([] { return AfxSocketInit(); }) {}

BOOL CHoralithApp::InitInstance() {
    if (!m_socketInit()) {
        AfxMessageBox(LoadResourceString(IDP_SOCKETS_INIT_FAILED));
        m_startupFailed = true;
        return FALSE;
    }
    CHoralithDlg dlg(nullptr, m_options);
    dlg.DoModal();
    return FALSE;
}
