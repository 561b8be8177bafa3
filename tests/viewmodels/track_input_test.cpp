// SPDX-License-Identifier: GPL-3.0-or-later
// The input each track records, as its header shows and chooses it, the meter of
// that input alone, and the header's clip light.
#include <QSignalSpy>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "meters_view_model.h"
#include "track_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

class TrackInputTest : public ViewModelTest {
protected:
    // A device of `inputs` inputs, as the tick finds it.
    void OpenDevice(std::uint32_t inputs) {
        Prepare(inputs);
        project->Update();
    }

    void SetInputs(std::vector<std::uint16_t> channels) {
        ASSERT_TRUE(dovren_track_set_input_channels(controller.get(), TrackId(0), channels.data(),
                                                    channels.size()));
    }

    std::vector<std::uint16_t> StoredInputs() const {
        std::uint16_t channels[2] = {0, 0};
        const std::uint64_t count =
            dovren_track_get_input_channels(controller.get(), TrackId(0), channels);
        return {channels, channels + count};
    }

    // Device blocks whose input `c` holds levels[c] throughout.
    void RenderInputs(const std::vector<float>& levels, int blocks = 8) {
        std::vector<std::vector<float>> in(levels.size());
        std::vector<const float*> in_ptrs;
        for (std::size_t c = 0; c < levels.size(); ++c) {
            in[c].assign(256, levels[c]);
            in_ptrs.push_back(in[c].data());
        }
        std::vector<float> out_l(256), out_r(256);
        float* out[] = {out_l.data(), out_r.data()};
        for (int b = 0; b < blocks; ++b) {
            tolvik_audio_engine_process_audio_io(engine.get(), in_ptrs.data(), in_ptrs.size(), out,
                                                 2, 256);
        }
    }

    TrackViewModel Track() { return {project.get(), static_cast<int>(TrackId(0)), 0}; }
};

TEST_F(TrackInputTest, TheChoicesListTheDevicesInputsAndTheirPairs) {
    const struct {
        std::uint32_t device;  // 0: none open
        QStringList choices;
    } cases[] = {
        {0, {"Input 1", "Input 2", "Inputs 1+2"}},
        {2, {"Input 1", "Input 2", "Inputs 1+2"}},
        {4, {"Input 1", "Input 2", "Input 3", "Input 4", "Inputs 1+2", "Inputs 3+4"}},
    };
    for (const auto& c : cases) {
        if (c.device > 0)
            OpenDevice(c.device);
        EXPECT_EQ(Track().GetInputChoices(), c.choices) << c.device << " inputs";
    }
}

TEST_F(TrackInputTest, TheLabelAndTheChosenEntryFollowTheStoredInput) {
    OpenDevice(4);
    const struct {
        std::vector<std::uint16_t> stored;
        const char* label;
        int index;
    } cases[] = {
        {{1}, "In 2", 1},
        {{0, 1}, "In 1+2", 4},
        {{2, 3}, "In 3+4", 5},
        {{1, 2}, "In 2+3", -1},  // not one of the listed pairs, still recorded
    };
    for (const auto& c : cases) {
        SetInputs(c.stored);
        TrackViewModel track = Track();
        EXPECT_EQ(track.GetInputLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(track.GetInputChoiceIndex(), c.index) << c.label;
        EXPECT_TRUE(track.GetInputAvailable()) << c.label;
    }
}

TEST_F(TrackInputTest, ChoosingIsOneUndoStep) {
    OpenDevice(4);
    SetInputs({0});
    TrackViewModel track = Track();
    QSignalSpy changed(&track, &TrackViewModel::inputChanged);
    QSignalSpy undo(project.get(), &ProjectViewModel::canUndoChanged);
    const bool could_undo = project->GetCanUndo();

    track.chooseInput(5);  // Inputs 3+4
    EXPECT_EQ(StoredInputs(), (std::vector<std::uint16_t>{2, 3}));
    EXPECT_EQ(track.GetInputLabel(), QStringLiteral("In 3+4"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(project->GetCanUndo());
    EXPECT_EQ(undo.count(), could_undo ? 0 : 1);

    // The entry already chosen and entries past the list change nothing.
    for (const int index : {5, 6, -1})
        track.chooseInput(index);
    EXPECT_EQ(changed.count(), 1);

    track.chooseInput(1);
    EXPECT_EQ(StoredInputs(), std::vector<std::uint16_t>{1});
    project->undo();
    EXPECT_EQ(StoredInputs(), (std::vector<std::uint16_t>{2, 3}));
    project->undo();
    EXPECT_EQ(StoredInputs(), std::vector<std::uint16_t>{0});

    // A take under way keeps the inputs it started with.
    project->GetTransport()->startRecording();
    ASSERT_TRUE(project->GetIsRecording());
    track.chooseInput(2);
    EXPECT_EQ(StoredInputs(), std::vector<std::uint16_t>{0});
    project->GetTransport()->stopRecording();
}

// A project made on a larger interface keeps its inputs on a smaller one, and
// says the takes there would be silent.
TEST_F(TrackInputTest, AnInputTheDeviceLacksIsKeptAndShown) {
    OpenDevice(2);
    const struct {
        std::vector<std::uint16_t> stored;
        const char* tip;
    } cases[] = {
        {{4}, "Input 5 is not on this device: this track records silence."},
        {{4, 5}, "Inputs 5+6 are not on this device: this track records silence."},
        {{1, 2}, "Input 3 is not on this device: this track records silence on that side."},
    };
    for (const auto& c : cases) {
        SetInputs(c.stored);
        TrackViewModel track = Track();
        EXPECT_FALSE(track.GetInputAvailable()) << c.tip;
        EXPECT_EQ(track.GetInputChoiceIndex(), -1) << c.tip;
        EXPECT_EQ(track.GetInputToolTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(StoredInputs(), c.stored);
    }

    // A device with the input makes it available again, and the chooser is told.
    SetInputs({4});
    TrackViewModel track = Track();
    QSignalSpy changed(&track, &TrackViewModel::inputChanged);
    OpenDevice(8);
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(track.GetInputAvailable());
    EXPECT_EQ(track.GetInputChoiceIndex(), 4);
    EXPECT_EQ(track.GetInputLabel(), QStringLiteral("In 5"));
}

TEST_F(TrackInputTest, EachTrackMetersItsOwnInput) {
    OpenDevice(4);
    SetInputs({1});
    TrackViewModel mono = Track();
    QSignalSpy moved(&mono, &TrackViewModel::inputLevelLeftPeakChanged);
    // Levels apart enough to tell the inputs by: the meters smooth them alike.
    RenderInputs({0.0f, 0.3f, 0.05f, 0.9f});
    project->Update();
    EXPECT_EQ(moved.count(), 1);
    const MetersViewModel::Level second = project->GetMeters()->GetInputChannelLevel(1);
    EXPECT_GT(second.peak, 0.0f);
    EXPECT_EQ(mono.GetInputLevelLeftPeak(), second.peak);
    EXPECT_EQ(mono.GetInputLevelRightPeak(), second.peak);
    EXPECT_EQ(mono.GetInputLevelLeftAvg(), second.average);
    EXPECT_EQ(mono.GetInputLevelRightAvg(), second.average);

    // A pair: each side its own input.
    SetInputs({2, 3});
    TrackViewModel pair = Track();
    EXPECT_LT(pair.GetInputLevelLeftPeak(), second.peak);
    EXPECT_GT(pair.GetInputLevelRightPeak(), second.peak);
    EXPECT_LT(pair.GetInputLevelLeftAvg(), second.average);
    EXPECT_GT(pair.GetInputLevelRightAvg(), second.average);

    // An input the device lacks shows silence, not the engine's 0 dB.
    SetInputs({6});
    EXPECT_EQ(Track().GetInputLevelLeftPeak(), 0.0f);
}

TEST_F(TrackInputTest, AClipIsHeldForTwoSecondsAfterTheLast) {
    Prepare();
    MetersViewModel& meters = *project->GetMeters();
    QSignalSpy clipping(&meters, &MetersViewModel::inputClippingChanged);
    const auto clips = [&] { return meters.property("inputClipping").toBool(); };

    RenderInputs({0.5f, 0.5f});
    meters.Update(*engine, 1000);
    EXPECT_FALSE(clips());
    RenderInputs({0.2f, 1.0f}, 1);
    meters.Update(*engine, 1000);
    EXPECT_TRUE(clips());
    RenderInputs({0.5f, 0.5f});
    meters.Update(*engine, 1000 + MetersViewModel::kClipHoldMs - 1);
    EXPECT_TRUE(clips());
    meters.Update(*engine, 1000 + MetersViewModel::kClipHoldMs);
    EXPECT_FALSE(clips());
    EXPECT_EQ(clipping.count(), 2);

    // A clip while held holds it longer.
    RenderInputs({1.0f, 0.0f}, 1);
    meters.Update(*engine, 5000);
    RenderInputs({1.0f, 0.0f}, 1);
    meters.Update(*engine, 6500);
    meters.Update(*engine, 8000);
    EXPECT_TRUE(clips());
    EXPECT_EQ(clipping.count(), 3);
}

}  // namespace
}  // namespace quorvin::marnic::test
