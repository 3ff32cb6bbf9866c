// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for programs whose code needs a Qt event loop (socket notifications).
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
