// SPDX-License-Identifier: GPL-3.0-or-later
// Editor windows on a real X server.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "audio_plugin_description.h"
#include "audio_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_window.h"
#include "bundled_compressor_instance.h"
#include "bundled_de_esser_instance.h"
#include "bundled_effect_editor.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_noise_reduction_instance.h"

namespace quorvin::marnic {
namespace {

// Skips the test unless Qt runs on its X11 (xcb) platform plugin. GTEST_SKIP returns from the test
// body, so the macro has to come first, before any window is created.
#define REQUIRE_DISPLAY()                                                       \
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {             \
        GTEST_SKIP() << "no DISPLAY: the editor window tests need an X server"; \
    }

// Counts distinct pixel values on every second row and column, a quarter of the pixels: a 400×190
// grab gives 200×95 samples. A window that shows only a flat fill stays at one or two colours, so
// more than 8 is taken as a sign that controls were drawn.
std::size_t DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// Searches depth-first, parent before children, and returns the first matching item that is
// visible. A matching but hidden item is passed over and its children are still searched. Returns
// null when nothing matches.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name && item->isVisible())
        return item;
    for (auto* child : item->childItems()) {
        if (auto* found = FindItem(child, name))
            return found;
    }
    return nullptr;
}

TEST(BundledEffectDataAdaptor, ClampsStoresAndNotifiesOnce) {
    // The first parameter is continuous and its range tops out at 300. The second is built from
    // only a name and a bool.
    std::vector<AudioPluginParameter> parameters{{"Attack", " ms", 10.0, 0.0, 300.0},
                                                 {"Inverse", false}};
    BundledEffectDataAdaptor adaptor(parameters);
    int updates = 0;
    // The callback must run once per accepted write.
    adaptor.SetParameterUpdateCallback([&] { ++updates; });
    QSignalSpy changed(&adaptor, &QAbstractItemModel::dataChanged);
    // 400 lies above the range, so the stored value must be clamped to 300.
    adaptor.updateParameterValueAtIndex(0, 400.0f);
    // The check reads the caller's vector, so it passes only if the adaptor writes into that same
    // vector.
    EXPECT_EQ(parameters[0].GetCurrentValue(), 300.0);
    ASSERT_EQ(changed.count(), 1);
    // Argument 2 of dataChanged is its role list, and a single write must report exactly one role.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{258});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(adaptor.rowCount(), 2);
    EXPECT_EQ(adaptor.roleNames().value(263), "parameterValueIsContinuous");
    // The bool parameter answers false to role 263, whose name the line above checks.
    EXPECT_FALSE(adaptor.data(adaptor.index(1), 263).toBool());
    EXPECT_EQ(adaptor.data(adaptor.index(1), 261).toDouble(), -1.0);
    // An unknown role gives an invalid QVariant rather than a default value.
    EXPECT_FALSE(adaptor.data(adaptor.index(0), 999).isValid());
}

TEST(EditorWindows, BuiltInEditorOpensClosesAndReopens) {
    REQUIRE_DISPLAY();
    BundledCompressorInstance compressor;
    compressor.ShowEditor();
    ASSERT_TRUE(compressor.IsShowingEditor());
    // The editor is the child QObject that owns the window; reach it through the window list.
    QWindow* window = nullptr;
    // The loop keeps the last visible window with this title, not the first.
    for (auto* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->isVisible() && candidate->title() == "Compressor")
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    // Equal minimum and maximum sizes make the editor a fixed 400×190 window.
    EXPECT_EQ(window->minimumSize(), QSize(400, 190));
    EXPECT_EQ(window->maximumSize(), QSize(400, 190));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The cast relies on the built-in editor window being a QQuickWindow, whose grabWindow renders
    // its scene.
    auto* view = static_cast<QQuickWindow*>(window);
    // Gives the scene time to render after exposure, so the grab is not taken before the first
    // frame.
    QTest::qWait(200);
    const QImage shot = view->grabWindow();
    EXPECT_GT(DistinctColours(shot), 8u);
    // Checks a pixel just inside the top-left corner against one fixed colour.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor("#23212b"));

    // Closing from the window side must be noticed by the instance, and a later ShowEditor must
    // open a window again. CloseEditor then covers closing from the instance side.
    window->close();
    EXPECT_FALSE(compressor.IsShowingEditor());
    compressor.ShowEditor();
    EXPECT_TRUE(compressor.IsShowingEditor());
    compressor.CloseEditor();
    EXPECT_FALSE(compressor.IsShowingEditor());
}

TEST(EditorWindows, GainPolarityButtonToggles) {
    REQUIRE_DISPLAY();
    BundledGainInstance gain;
    // A restored +0.0 is "on" (sign bit clear), and the button must show it so.
    std::vector<uint8_t> state = gain.GetPluginState();
    // State holds each parameter as the 8 little-endian bytes of a double, parameter i at bytes 8i
    // to 8i+7, as the speech editor test checks. Zeroing from byte 8 on sets parameter 1 and any
    // later ones to +0.0 and keeps parameter 0.
    std::fill(state.begin() + 8, state.end(), uint8_t{0});
    gain.SetPluginState(state);
    ASSERT_EQ(gain.GetParameters()[1].GetCurrentValue(), 0.0);
    gain.ShowEditor();
    QQuickView* view = nullptr;
    for (auto* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->isVisible() && candidate->title() == "Gain")
            view = static_cast<QQuickView*>(candidate);
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // Finds the button by object name in the QML tree under the view's root item.
    QQuickItem* button = FindItem(view->rootObject(), "onOffButton");
    ASSERT_NE(button, nullptr);
    // mouseClick takes window coordinates, so the button's centre is mapped from item space to
    // scene space.
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    // From +0.0 the first click must store -1.0 and mark the state as changed. The second click
    // gives 1.0, so the button flips the sign rather than going back to the loaded zero.
    EXPECT_EQ(gain.GetParameters()[1].GetCurrentValue(), -1.0);
    EXPECT_TRUE(gain.HasPluginStateChanged());
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(gain.GetParameters()[1].GetCurrentValue(), 1.0);
}

// Unlike the loops in the tests above, this returns the first visible top-level window with the
// title, cast to QQuickView, or null when none is open.
QQuickView* FindEditorWindow(const QString& title) {
    for (auto* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->isVisible() && candidate->title() == title)
            return static_cast<QQuickView*>(candidate);
    }
    return nullptr;
}

// Each speech clean-up effect's editor: drawn in full, and a click on one of its
// controls lands in the state the project saves. With MORVANE_EDITOR_SCREENSHOTS
// naming a folder, the whole screen is saved there too, editor by editor.
TEST(EditorWindows, SpeechEffectEditorsChangeTheirState) {
    REQUIRE_DISPLAY();
    // Each row holds a factory, so each case gets a fresh instance. It also holds the window title
    // and fixed size, the object name of the control to click, and the parameter index with the
    // value the click must produce.
    struct Case {
        std::function<std::unique_ptr<BundledEffectInstance>()> create;
        QString title;
        QSize size;
        QString control;
        std::size_t parameter;
        double expected;
    };
    const Case cases[] = {
        {[] { return std::make_unique<BundledNoiseReductionInstance>(); },
         "Noise Reduction",
         {400, 70},
         "parameterSlider0",
         0,
         -40},
        {[] { return std::make_unique<BundledHighPassInstance>(); },
         "High-Pass Filter",
         {400, 100},
         "choiceButton12",
         1,
         12},
        {[] { return std::make_unique<BundledDeEsserInstance>(); },
         "De-Esser",
         {400, 130},
         "parameterSlider2",
         2,
         -12},
        {[] { return std::make_unique<BundledHumRemovalInstance>(); },
         "Hum Removal",
         {400, 100},
         "choiceButton60",
         0,
         60},
    };
    // Empty when the variable is unset, which turns screenshots off.
    const QString screenshots = qEnvironmentVariable("MORVANE_EDITOR_SCREENSHOTS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        auto effect = c.create();
        effect->ShowEditor();
        QQuickView* view = FindEditorWindow(c.title);
        ASSERT_NE(view, nullptr);
        // Only the minimum size is compared. It differs per effect, e.g. 400×70 for Noise
        // Reduction and 400×130 for the De-Esser.
        EXPECT_EQ(view->minimumSize(), c.size);
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QTest::qWait(200);
        EXPECT_GT(DistinctColours(view->grabWindow()), 8u);
        if (!screenshots.isEmpty()) {
            // "High-Pass Filter" becomes "high-pass-filter", saved as high-pass-filter-editor.png.
            const QString name = c.title.toLower().replace(' ', '-');
            // Runs the external import command to capture the whole root window. execute blocks
            // until the command exits, and its result is ignored, so a capture that fails does not
            // fail the test.
            QProcess::execute("import",
                              {"-window", "root", screenshots + "/" + name + "-editor.png"});
        }
        QQuickItem* control = FindItem(view->rootObject(), c.control);
        ASSERT_NE(control, nullptr);
        // The left end of a slider is its minimum; a choice's button is its value.
        const QPointF where = c.control.startsWith("parameterSlider")
                                  ? QPointF(1, control->height() / 2)
                                  : QPointF(control->width() / 2, control->height() / 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, control->mapToScene(where).toPoint());
        // For a slider the expected value is therefore the parameter's low end, e.g. -40 for Noise
        // Reduction's parameter 0. For a choice it is the value the button stands for, e.g. 12 for
        // choiceButton12.
        EXPECT_EQ(effect->GetParameters()[c.parameter].GetCurrentValue(), c.expected);
        EXPECT_TRUE(effect->HasPluginStateChanged());
        const std::vector<uint8_t> state = effect->GetPluginState();
        // The saved state must hold the same value in the parameter's 8-byte slot, least
        // significant byte first. For the High-Pass case, parameter 1, bytes 8 to 15 carry the
        // bits of 12.0.
        const auto bits = std::bit_cast<uint64_t>(c.expected);
        for (std::size_t byte = 0; byte < 8; ++byte)
            EXPECT_EQ(state[8 * c.parameter + byte], static_cast<uint8_t>(bits >> (8 * byte)));
        // Closes the editor while the effect still exists; the effect goes out of scope right
        // after.
        effect->CloseEditor();
    }
}

}  // namespace
}  // namespace quorvin::marnic

namespace quorvin::marnic {
namespace {

TEST(EditorWindows, HostedPluginEditorOpensClosesAndReopens) {
    REQUIRE_DISPLAY();
    // Loads a VST3 bundle from a fixed system path. When it is not installed, no type is found and
    // the assertion after the loop fails.
    AudioPluginLoader loader;
    juce::OwnedArray<juce::PluginDescription> types;
    // Only the VST3 format is asked, so the other formats the loader knows are not tried on the
    // .vst3 path.
    for (auto* format : loader.GetPluginFormatManager().getFormats()) {
        if (format->getName() == "VST3")
            format->findAllTypesForFile(types, "/usr/lib/vst3/ZamCompX2.vst3");
    }
    ASSERT_FALSE(types.isEmpty());
    // Uses the same preparation as the other hosted tests: 44100 Hz, two channels, 256-frame
    // blocks.
    auto instance = AudioPluginDescription(*types[0]).CreatePluginInstance(loader, 44100.0, 2, 256);
    ASSERT_NE(instance, nullptr);
    // The cast relies on a description from a hosted format creating an AudioPluginInstance.
    auto& hosted = static_cast<AudioPluginInstance&>(*instance);
    hosted.ShowEditor();
    ASSERT_TRUE(hosted.IsShowingEditor());
    auto& window = hosted.GetActiveEditor()->GetWindow();
    const auto& editor = hosted.GetActiveEditor()->GetEditor();
    // The window takes the plug-in editor's own size and cannot be resized.
    EXPECT_EQ(window.minimumSize(), QSize(editor.getWidth(), editor.getHeight()));
    EXPECT_EQ(window.maximumSize(), window.minimumSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits longer than for the built-in editors, leaving the plug-in time to paint.
    QTest::qWait(500);
    // Grabs what the screen shows at the window's native id, so pixels the plug-in draws itself
    // are captured too.
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    EXPECT_GT(DistinctColours(shot), 8u);

    // Closing from the window side must both clear IsShowingEditor and drop the active editor.
    window.close();
    EXPECT_FALSE(hosted.IsShowingEditor());
    EXPECT_EQ(hosted.GetActiveEditor(), nullptr);
    hosted.ShowEditor();
    EXPECT_TRUE(hosted.IsShowingEditor());
    // Closed by the user and shown again before anybody asked: the new window stays.
    hosted.GetActiveEditor()->GetWindow().close();
    hosted.ShowEditor();
    EXPECT_TRUE(hosted.IsShowingEditor());
    hosted.CloseEditor();
}

}  // namespace
}  // namespace quorvin::marnic
