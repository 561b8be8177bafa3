// SPDX-License-Identifier: GPL-3.0-or-later
// The mini-map over a real project view model and controller.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "dovren.h"
#include "project_mini_map_view.h"
#include "project_view_model.h"
#include "tolvik.h"
#include "views_test_support.h"

namespace quorvin::marnic::test {
namespace {

// The colours the mini-map must paint for an ordinary clip, a selected clip, a clip being recorded
// and the one-pixel mark after a clip; a pixel value of 0 means the view left it transparent.
constexpr QRgb kNormal = 0xFF5063E7;
constexpr QRgb kSelected = 0xFF54CD7A;
constexpr QRgb kRecording = 0xFFFF6E6E;
constexpr QRgb kSeparator = 0xFF18171C;

class ProjectMiniMapViewTest : public testing::Test {
protected:
    // Tracks are deleted at index 0 until none remain, because each deletion moves the rest down;
    // the viewport width is set first because an empty project takes its end from it.
    ProjectMiniMapViewTest() {
        // A new project has a first track; these tests lay out their own.
        while (dovren_controller_get_number_of_tracks(controller_.get()) > 0)
            dovren_controller_delete_track(controller_.get(), 0);
        // 100 s end to end: with an empty project the end is the viewport's width.
        project_.SetProjectViewportWidthInSeconds(100.0);
        // The view is attached only after the tracks are cleared and the width is set, so it sees
        // the finished layout.
        view_.SetProject(&project_);
    }

    // Each new track is inserted at the current count, which appends it. The method answers the
    // new total so a test can assert it, and a count of 0 only answers the current total.
    std::uint64_t AddTracks(int count) {
        for (int i = 0; i < count; ++i) {
            dovren_controller_add_track(controller_.get(),
                                        dovren_controller_get_number_of_tracks(controller_.get()));
        }
        return dovren_controller_get_number_of_tracks(controller_.get());
    }

    // Positions and ids differ: the controller's clip calls take the track id, not its index.
    std::uint64_t TrackId(std::uint64_t index) {
        return dovren_controller_get_track_id_at_index(controller_.get(), index);
    }

    // A clip on the track at `index` over [from, to] s; answers its id.
    std::uint64_t AddClip(std::uint64_t index, double from, double to) {
        const std::uint64_t track = TrackId(index);
        // The clip is placed at [from, to] on the track and covers to - from seconds of its
        // source, starting from 0.
        dovren_controller_add_clip(controller_.get(), track, "/a.wav", 1000.0, 0.0, to - from, from,
                                   to);
        const std::uint64_t count = dovren_controller_get_number_of_clips(controller_.get(), track);
        // The new clip is taken to be the one at the last index, count - 1, of its track.
        return dovren_controller_get_clip_id_at_index(controller_.get(), track, count - 1);
    }

    // Members are built in declaration order. dir_ exists before scanner_ builds its path from it,
    // and engine_ and controller_ exist before project_ holds references to them.
    QTemporaryDir dir_;
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine_{
        tolvik_audio_engine_create(), &tolvik_audio_engine_release};
    std::unique_ptr<DovrenController, decltype(&dovren_controller_destroy)> controller_{
        dovren_controller_create(), &dovren_controller_destroy};
    AudioPluginScanner scanner_{(dir_.path() + QStringLiteral("/known_plugins.xml")).toStdString()};
    AudioPluginLoader loader_;
    ProjectViewModel project_{application(), *controller_, *engine_, scanner_, loader_};
    ProjectMiniMapView view_;
};

// The project is 100 s long and 200 px wide, so x = 2 * seconds. Rows are 6 px tall with one free
// pixel between them, so track 0 fills y 0..5 and track 1 fills y 7..12.
TEST_F(ProjectMiniMapViewTest, TwoTracksGetSixPixelRowsOneApartColouredByState) {
    ASSERT_EQ(AddTracks(2), 2u);
    view_.setSize(QSizeF(200, 100));  // 2 px per second
    AddClip(0, 10.0, 20.0);
    AddClip(0, 20.0, 30.0);  // touching: the separator keeps them apart
    dovren_controller_select_clip(controller_.get(), AddClip(1, 50.0, 60.0));
    AddClip(1, 80.0, 80.1);  // 0.2 px long
    const QImage image = Render(view_);

    // Clip [10, 20] s covers x 20..39, and its separator at x 40 covers the first column of the
    // touching clip [20, 30]. That clip runs to x 59, its separator sits at 60, and x 61 is empty.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(image.pixel(20, y), kNormal) << y;
        EXPECT_EQ(image.pixel(39, y), kNormal) << y;
        EXPECT_EQ(image.pixel(40, y), kSeparator) << y;
        EXPECT_EQ(image.pixel(59, y), kNormal) << y;
        EXPECT_EQ(image.pixel(60, y), kSeparator) << y;
        EXPECT_EQ(image.pixel(61, y), 0u) << y;
        EXPECT_EQ(image.pixel(19, y), 0u) << y;
    }
    EXPECT_EQ(image.pixel(30, 6), 0u) << "one free pixel between rows";
    // The selected clip [50, 60] s fills x 100..119, with its separator at 120. The 0.2 px clip at
    // 80 s still takes the whole column 160, and its separator falls at 161.
    for (int y = 7; y < 13; ++y) {
        EXPECT_EQ(image.pixel(100, y), kSelected) << y;
        EXPECT_EQ(image.pixel(119, y), kSelected) << y;
        EXPECT_EQ(image.pixel(120, y), kSeparator) << y;
        EXPECT_EQ(image.pixel(160, y), kNormal) << "a short clip is one pixel wide";
        EXPECT_EQ(image.pixel(161, y), kSeparator) << y;
    }
    EXPECT_EQ(image.pixel(100, 13), 0u);
    EXPECT_EQ(image.pixel(100, 6), 0u);
}

// 40 rows cannot fit in 60 px, so each row shrinks to 1 px with a 1 px gap. Track d then sits at y
// = 2d, and only tracks 0..29 land inside the image. At 1 px per second, x 15 lies inside every
// clip.
TEST_F(ProjectMiniMapViewTest, ManyTracksShrinkToOnePixelRowsAndFallOffTheBottom) {
    ASSERT_EQ(AddTracks(40), 40u);
    view_.setSize(QSizeF(100, 60));  // 1 px per second
    for (std::uint64_t d = 0; d < 40; ++d)
        AddClip(d, 10.0, 20.0);
    const QImage image = Render(view_);
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(image.pixel(15, y), y % 2 == 0 ? kNormal : 0u) << y;
}

// The take runs from 10 s to the 30 s the playhead reached, and it is both recording and selected,
// so the recording colour has to take priority over the selection colour.
TEST_F(ProjectMiniMapViewTest, ATakeBeingRecordedShowsInTheRecordingColourEvenWhenSelected) {
    ASSERT_EQ(AddTracks(1), 1u);
    view_.setSize(QSizeF(100, 6));
    dovren_controller_arm_track_for_recording(controller_.get(), TrackId(0));
    dovren_controller_set_playhead_position_in_seconds(controller_.get(), 10.0);
    dovren_controller_start_recording(controller_.get(), "/take.wav");
    dovren_controller_set_playhead_position_in_seconds(controller_.get(), 30.0);
    dovren_controller_update_recording(controller_.get());
    const std::uint64_t take =
        dovren_controller_get_clip_id_at_index(controller_.get(), TrackId(0), 0);
    ASSERT_TRUE(dovren_clip_is_recording(controller_.get(), take));
    dovren_controller_select_clip(controller_.get(), take);
    ASSERT_TRUE(dovren_clip_is_selected(controller_.get(), take));
    const QImage image = Render(view_);

    const DovrenAudioRegion region = dovren_clip_get_track_region(controller_.get(), take);
    // 100 px over 100 s is 1 px per second, so the take's end time in seconds is also the column
    // just past it.
    const int last = static_cast<int>(region.to) - 1;
    ASSERT_GT(last, 10);
    EXPECT_EQ(image.pixel(10, 3), kRecording);
    EXPECT_EQ(image.pixel(last, 3), kRecording);
    EXPECT_EQ(image.pixel(last + 1, 3), 0u) << "no separator after a take";
}

// The fixture has already removed every track, so the first render is blank. Adding a clip shows
// that painting works, and detaching the project clears the picture again.
TEST_F(ProjectMiniMapViewTest, DrawsNothingWithoutAProjectOrTracks) {
    view_.setSize(QSizeF(100, 20));
    EXPECT_TRUE(IsBlank(Render(view_)));

    AddTracks(1);
    AddClip(0, 0.0, 50.0);
    ASSERT_FALSE(IsBlank(Render(view_)));
    view_.SetProject(nullptr);
    EXPECT_TRUE(IsBlank(Render(view_)));
}

}  // namespace
}  // namespace quorvin::marnic::test
