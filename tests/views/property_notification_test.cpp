// SPDX-License-Identifier: GPL-3.0-or-later
// Every property of the painted views notifies once per real change, under the
// names QML binds to, and repaints the view without being asked.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QMetaProperty>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "fades_overlay.h"
#include "project_mini_map_view.h"
#include "time_ruler_view.h"
#include "waveform_view.h"

namespace quorvin::marnic::test {
namespace {

// A value of the property's type that differs from every default.
QVariant ChangedValue(const QMetaProperty& property) {
    // Each value is chosen by the property's meta type and differs from the defaults, so the first
    // write is a real change. Any other type, such as the object-pointer properties, gets an
    // invalid QVariant, which callers treat as "skip".
    switch (property.metaType().id()) {
        case QMetaType::Double:
            return 1.25;
        case QMetaType::QString:
            return QStringLiteral("/changed.wav");
        case QMetaType::QColor:
            return QColor(1, 2, 3, 4);
        case QMetaType::QFont: {
            QFont font;
            font.setPointSize(31);
            return font;
        }
        default:
            return {};
    }
}

// Writes each value property twice and checks its notify signal fired once.
void ExpectNotifiesOncePerChange(QObject& object, const std::vector<std::string>& expectedNames) {
    // Only properties declared by the object's own class, from propertyOffset on, are walked.
    // Names are gathered in declaration order and compared as a whole at the end, so adding,
    // renaming or reordering a property must update expectedNames.
    const QMetaObject* meta = object.metaObject();
    std::vector<std::string> names;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        names.emplace_back(property.name());
        ASSERT_TRUE(property.hasNotifySignal()) << property.name();
        EXPECT_EQ(std::string(property.notifySignal().name().constData()),
                  std::string(property.name()) + "Changed");
        const QVariant value = ChangedValue(property);
        if (!value.isValid())
            continue;  // object pointers: written in their own test
        // The same value is written twice: the second write must emit nothing, so a count of 1
        // shows notification happens only on a real change. Reading the value back shows it was
        // stored.
        QSignalSpy spy(&object, property.notifySignal());
        ASSERT_TRUE(property.write(&object, value)) << property.name();
        ASSERT_TRUE(property.write(&object, value)) << property.name();
        EXPECT_EQ(spy.count(), 1) << property.name();
        EXPECT_EQ(property.read(&object), value) << property.name();
    }
    EXPECT_EQ(names, expectedNames);
}

// Counts the paints the scene graph asks of a view.
template <class View>
class PaintCounting : public View {
public:
    // Counts every call and then forwards it, so the view still paints normally.
    void paint(QPainter* painter) override {
        ++paints;
        View::paint(painter);
    }
    int paints = 0;
};

// Renders a window holding the view after each property change and after a
// resize: each is painted once, and a frame with nothing changed paints nothing.
template <class View>
void ExpectRepaintsItselfOnEveryChange() {
    // Each grabWindow renders one frame synchronously. The view must be painted exactly once in
    // the first frame before any property changes.
    QQuickWindow window;
    window.resize(120, 60);
    PaintCounting<View> view;
    view.setParentItem(window.contentItem());
    view.setSize(QSizeF(50, 20));
    window.grabWindow();
    ASSERT_EQ(view.paints, 1);
    const QMetaObject* meta = view.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = ChangedValue(property);
        // Read-only properties are skipped here as well as the pointer ones, because a write to
        // them would fail.
        if (!value.isValid() || !property.isWritable())
            continue;
        const int before = view.paints;
        ASSERT_TRUE(property.write(&view, value)) << property.name();
        window.grabWindow();
        EXPECT_EQ(view.paints, before + 1) << property.name();
    }
    const int before = view.paints;
    window.grabWindow();
    EXPECT_EQ(view.paints, before) << "nothing changed";
    // Only the width changes, from 50 to 60; the resize alone must bring exactly one more paint.
    view.setWidth(60);
    window.grabWindow();
    EXPECT_EQ(view.paints, before + 1) << "resized";
}

TEST(PropertyNotification, PaintedViewsRepaintThemselves) {
    ExpectRepaintsItselfOnEveryChange<WaveformView>();
    ExpectRepaintsItselfOnEveryChange<TimeRulerView>();
    ExpectRepaintsItselfOnEveryChange<FadesOverlay>();
}

TEST(PropertyNotification, WaveformView) {
    WaveformView view;
    // Defaults are checked first, so ChangedValue's colour is known to differ from them.
    EXPECT_EQ(view.GetWaveformColor(), QColor(255, 255, 255));
    EXPECT_TRUE(view.clip());
    EXPECT_FALSE(view.smooth());
    ExpectNotifiesOncePerChange(
        view, {"audioEngine", "sourceAudioId", "sourceRegionStart", "sourceRegionEnd",
               "pixelsPerSecond", "fullSourceRegionStart", "fullSourceRegionEnd",
               "sourceFadeInDuration", "sourceFadeOutDuration", "gainDb", "waveformColor"});
    // The loop skipped audioEngine because its value was invalid, so setting nullptr leaves the
    // property as it was and must emit nothing.
    QSignalSpy spy(&view, &WaveformView::audioEngineChanged);
    view.SetAudioEngine(nullptr);
    EXPECT_EQ(spy.count(), 0);
}

TEST(PropertyNotification, TimeRulerView) {
    TimeRulerView view;
    EXPECT_EQ(view.GetBaseColor(), QColor(Qt::white));
    EXPECT_EQ(view.GetTextColor(), QColor(Qt::white));
    ExpectNotifiesOncePerChange(view, {"offsetX", "visibleStart", "visibleEnd", "pixelsPerSecond",
                                       "textFont", "baseColor", "textColor"});
}

TEST(PropertyNotification, FadesOverlay) {
    FadesOverlay overlay;
    ExpectNotifiesOncePerChange(
        overlay,
        {"pixelsPerSecond", "sourceRegionStart", "sourceRegionEnd", "fullSourceRegionStart",
         "fullSourceRegionEnd", "sourceFadeInDuration", "sourceFadeOutDuration", "hasVisibleFade"});
}

// project is the view's only own property. It is a pointer, so the loop only checks its name and
// its notify signal, and setting nullptr afterwards must emit nothing.
TEST(PropertyNotification, ProjectMiniMapView) {
    ProjectMiniMapView view;
    ExpectNotifiesOncePerChange(view, {"project"});
    QSignalSpy spy(&view, &ProjectMiniMapView::projectChanged);
    view.SetProject(nullptr);
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace
}  // namespace quorvin::marnic::test
