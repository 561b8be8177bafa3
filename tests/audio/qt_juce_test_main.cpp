// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for code that needs Qt's event loop with JUCE's running inside it.
// Window tests run on the X server given by DISPLAY and skip without one.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <cstdlib>

#include "juce_event_loop_bridge.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Without an X server the window tests skip themselves.
    const char* display = std::getenv("DISPLAY");
    const bool hasDisplay = display != nullptr && *display != '\0';
#ifdef MORVANE_TEST_NEEDS_WINDOWS
    if (hasDisplay)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
    if (!hasDisplay)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    quorvin::marnic::JuceEventLoopBridge bridge;
    return RUN_ALL_TESTS();
}
