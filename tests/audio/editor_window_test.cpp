// SPDX-License-Identifier: GPL-3.0-or-later
// Editor windows on a real X server.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "audio_plugin_description.h"
#include "audio_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_window.h"
#include "bundled_compressor_instance.h"
#include "bundled_effect_editor.h"
#include "bundled_gain_instance.h"

namespace quorvin::marnic {
namespace {

#define REQUIRE_DISPLAY()                                                       \
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {             \
        GTEST_SKIP() << "no DISPLAY: the editor window tests need an X server"; \
    }

std::size_t DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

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
    std::vector<AudioPluginParameter> parameters{{"Attack", " ms", 10.0, 0.0, 300.0},
                                                 {"Inverse", false}};
    BundledEffectDataAdaptor adaptor(parameters);
    int updates = 0;
    adaptor.SetParameterUpdateCallback([&] { ++updates; });
    QSignalSpy changed(&adaptor, &QAbstractItemModel::dataChanged);
    adaptor.updateParameterValueAtIndex(0, 400.0f);
    EXPECT_EQ(parameters[0].GetCurrentValue(), 300.0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{258});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(adaptor.rowCount(), 2);
    EXPECT_EQ(adaptor.roleNames().value(263), "parameterValueIsContinuous");
    EXPECT_FALSE(adaptor.data(adaptor.index(1), 263).toBool());
    EXPECT_EQ(adaptor.data(adaptor.index(1), 261).toDouble(), -1.0);
    EXPECT_FALSE(adaptor.data(adaptor.index(0), 999).isValid());
}

TEST(EditorWindows, BuiltInEditorOpensClosesAndReopens) {
    REQUIRE_DISPLAY();
    BundledCompressorInstance compressor;
    compressor.ShowEditor();
    ASSERT_TRUE(compressor.IsShowingEditor());
    // The editor is the child QObject that owns the window; reach it through the window list.
    QWindow* window = nullptr;
    for (auto* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->isVisible() && candidate->title() == "Compressor")
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->minimumSize(), QSize(400, 190));
    EXPECT_EQ(window->maximumSize(), QSize(400, 190));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* view = static_cast<QQuickWindow*>(window);
    QTest::qWait(200);
    const QImage shot = view->grabWindow();
    EXPECT_GT(DistinctColours(shot), 8u);
    EXPECT_EQ(shot.pixelColor(2, 2), QColor("#23212b"));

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
    QQuickItem* button = FindItem(view->rootObject(), "onOffButton");
    ASSERT_NE(button, nullptr);
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(gain.GetParameters()[1].GetCurrentValue(), -1.0);
    EXPECT_TRUE(gain.HasPluginStateChanged());
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(gain.GetParameters()[1].GetCurrentValue(), 1.0);
}

}  // namespace
}  // namespace quorvin::marnic

namespace quorvin::marnic {
namespace {

TEST(EditorWindows, HostedPluginEditorOpensClosesAndReopens) {
    REQUIRE_DISPLAY();
    AudioPluginLoader loader;
    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : loader.GetPluginFormatManager().getFormats()) {
        if (format->getName() == "VST3")
            format->findAllTypesForFile(types, "/usr/lib/vst3/ZamCompX2.vst3");
    }
    ASSERT_FALSE(types.isEmpty());
    auto instance = AudioPluginDescription(*types[0]).CreatePluginInstance(loader, 44100.0, 2, 256);
    ASSERT_NE(instance, nullptr);
    auto& hosted = static_cast<AudioPluginInstance&>(*instance);
    hosted.ShowEditor();
    ASSERT_TRUE(hosted.IsShowingEditor());
    auto& window = hosted.GetActiveEditor()->GetWindow();
    const auto& editor = hosted.GetActiveEditor()->GetEditor();
    EXPECT_EQ(window.minimumSize(), QSize(editor.getWidth(), editor.getHeight()));
    EXPECT_EQ(window.maximumSize(), window.minimumSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    EXPECT_GT(DistinctColours(shot), 8u);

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
