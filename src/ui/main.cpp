// Horalith: an interactive NTP test tool. The program lives exactly as long as its dialog.

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "ui/HoralithApp.h"
#include "VersionInfo.h"

namespace {

/// True when Qt has somewhere to show a window.
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HaveDisplay()) {
        std::fprintf(stderr, "horalith: no display to open its window on; without one run: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    // QApplication took the locale from the environment; numbers the program writes keep
    // their decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationVersion(QString::fromLatin1(kProductVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("horalith"));
    CHoralithApp theApp;
    theApp.InitInstance();
    return theApp.ExitCode();
}
