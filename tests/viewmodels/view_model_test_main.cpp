// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the view models: a temporary home (recordings, autosaves and
// lists stay out of the user's folders), the application object, and JUCE's
// message loop inside Qt's for the plug-in instances.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "juce_event_loop_bridge.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {

namespace {
Application* the_application = nullptr;
}

Application& application() {
    return *the_application;
}

std::string write_level_wav(const QString& path, std::size_t frames, double amplitude) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    const std::vector<short> samples(frames, static_cast<short>(std::lround(amplitude * 32767.0)));
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return path.toStdString();
}

}  // namespace quorvin::marnic::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_MUSIC_DIR"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    quorvin::marnic::Application application(argc, argv);
    quorvin::marnic::test::the_application = &application;
    quorvin::marnic::JuceEventLoopBridge bridge;
    return RUN_ALL_TESTS();
}
