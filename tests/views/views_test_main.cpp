// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the painted views: a temporary home (the project view model's
// recordings and autosaves stay out of the user's folders), offscreen Qt, the
// application object, and JUCE's message loop for the audio connection.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "application.h"
#include "juce_event_loop_bridge.h"
#include "views_test_support.h"

namespace quorvin::marnic::test {

namespace {
Application* the_application = nullptr;
}

Application& application() {
    return *the_application;
}

}  // namespace quorvin::marnic::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_MUSIC_DIR"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The views only read summaries from the engine: the audio connection must
    // find no JACK server (nor start one), so it opens no device and these tests
    // never compete with the device tests for a server.
    setenv("JACK_DEFAULT_SERVER", "marnic-views-tests-no-server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    quorvin::marnic::Application application(argc, argv);
    quorvin::marnic::test::the_application = &application;
    quorvin::marnic::JuceEventLoopBridge bridge;
    return RUN_ALL_TESTS();
}
