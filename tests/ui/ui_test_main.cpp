// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the desktop program's tests in one QApplication, on Qt's offscreen platform.
#include <QApplication>

#include "UiTests.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (auto run : {RunDialogTests, RunLogTests, RunLogViewTests, RunQueryRunTests, RunPlotTests, RunGraphTests,
                      RunNtsDialogTests, RunStartupTests})
        failed += run(argc, argv);
    return failed == 0 ? 0 : 1;
}
