// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <numeric>
#include <vector>

#include "allocation_counter.h"
#include "audio_plugin_instance.h"
#include "process_plugin.h"
#include "tolvik.h"

namespace quorvin::marnic {
namespace {

// The engine calls process_plugin through its slot callback type.
[[maybe_unused]] constexpr TolvikPluginProcessCallback kEngineCallback = &process_plugin;

// A plug-in with a chosen bus layout that remembers what it received and adds
// 100 × (channel + 1) to every sample.
class FakeProcessor : public juce::AudioPluginInstance {
public:
    FakeProcessor(int inputs, int outputs)
        : juce::AudioPluginInstance(
              BusesProperties()
                  .withInput("In", juce::AudioChannelSet::discreteChannels(inputs))
                  .withOutput("Out", juce::AudioChannelSet::discreteChannels(outputs))) {}

    void fillInPluginDescription(juce::PluginDescription& description) const override {
        description.name = "Fake";
        description.pluginFormatName = "Test";
    }
    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay(double, int) override { ++prepareCount; }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override {
        lastChannels = buffer.getNumChannels();
        lastSamples = buffer.getNumSamples();
        if (recording)
            received.assign(static_cast<std::size_t>(lastChannels), {});
        for (int c = 0; c < lastChannels; ++c) {
            float* data = buffer.getWritePointer(c);
            if (recording)
                received[static_cast<std::size_t>(c)].assign(data, data + lastSamples);
            for (int f = 0; f < lastSamples; ++f)
                data[f] += 100.0f * static_cast<float>(c + 1);
        }
    }
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    bool recording = true;
    int prepareCount = 0;
    int lastChannels = 0;
    int lastSamples = 0;
    std::vector<std::vector<float>> received;
};

struct Hosted {
    FakeProcessor* fake;
    std::unique_ptr<AudioPluginInstance> instance;
};

Hosted Host(int inputs, int outputs, int maximumBlockSize = 256) {
    auto processor = std::make_unique<FakeProcessor>(inputs, outputs);
    auto* fake = processor.get();
    auto instance = std::make_unique<AudioPluginInstance>(std::move(processor));
    instance->Prepare(44100.0, 2, maximumBlockSize);
    return {fake, std::move(instance)};
}

// Interleaved frames: channel c of frame f holds f + c / 10.
std::vector<float> Ramp(int channels, int frames) {
    std::vector<float> samples(static_cast<std::size_t>(channels * frames));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] = f + c / 10.0f;
    }
    return samples;
}

TEST(ProcessPlugin, NullHandleAndZeroChannelsDoNothing) {
    process_plugin(nullptr, nullptr, 2, 256);
    auto [fake, instance] = Host(2, 2);
    process_plugin(instance.get(), nullptr, 0, 256);
    EXPECT_EQ(fake->lastSamples, 0) << "the plug-in must not run on a block without channels";
}

TEST(ProcessPlugin, StereoPluginProcessesAStereoBlock) {
    auto [fake, instance] = Host(2, 2);
    auto samples = Ramp(2, 256);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 256);
    ASSERT_EQ(fake->lastChannels, 2);
    for (int f = 0; f < 256; ++f) {
        EXPECT_EQ(fake->received[1][static_cast<std::size_t>(f)],
                  input[static_cast<std::size_t>(2 * f + 1)]);
        EXPECT_EQ(samples[static_cast<std::size_t>(2 * f)],
                  input[static_cast<std::size_t>(2 * f)] + 100.0f);
        EXPECT_EQ(samples[static_cast<std::size_t>(2 * f + 1)],
                  input[static_cast<std::size_t>(2 * f + 1)] + 200.0f);
    }
}

TEST(ProcessPlugin, MonoPluginInAStereoSlotLeavesTheBlockUnprocessed) {
    auto [fake, instance] = Host(1, 1);
    auto samples = Ramp(2, 64);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 64);
    ASSERT_EQ(fake->lastChannels, 1);
    for (int f = 0; f < 64; ++f)
        EXPECT_EQ(fake->received[0][static_cast<std::size_t>(f)], static_cast<float>(f));
    EXPECT_EQ(samples, input);
}

TEST(ProcessPlugin, ExtraPluginInputsGetTheLastChannel) {
    auto [fake, instance] = Host(4, 2);
    auto samples = Ramp(2, 64);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 64);
    ASSERT_EQ(fake->lastChannels, 4);
    for (int f = 0; f < 64; ++f) {
        const float right = input[static_cast<std::size_t>(2 * f + 1)];
        EXPECT_EQ(fake->received[2][static_cast<std::size_t>(f)], right);
        EXPECT_EQ(fake->received[3][static_cast<std::size_t>(f)], right);
        // Only the block's own two channels come back.
        EXPECT_EQ(samples[static_cast<std::size_t>(2 * f + 1)], right + 200.0f);
    }
}

TEST(ProcessPlugin, UnpreparedPluginPassesTheBlock) {
    auto instance = std::make_unique<AudioPluginInstance>(std::make_unique<FakeProcessor>(2, 2));
    auto samples = Ramp(2, 32);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 32);
    EXPECT_EQ(samples, input);
    AudioPluginInstance empty(nullptr);
    process_plugin(&empty, samples.data(), 2, 32);
    EXPECT_EQ(samples, input);
    EXPECT_EQ(empty.GetPluginDescription(), nullptr);
    EXPECT_TRUE(empty.GetPluginState().empty());
}

TEST(ProcessPlugin, ShorterAndLongerBlocksWithinThePreparedSizeDoNotAllocate) {
    auto [fake, instance] = Host(2, 2, 256);
    fake->recording = false;
    auto samples = Ramp(2, 256);
    const auto input = samples;
    ::morvane::test::ScopedAllocationCount::reset();
    int shortLength = 0;
    {
        ::morvane::test::ScopedAllocationCount count;
        process_plugin(instance.get(), samples.data(), 2, 128);
        shortLength = fake->lastSamples;
        process_plugin(instance.get(), samples.data(), 2, 256);
    }
    EXPECT_EQ(shortLength, 128);
    EXPECT_EQ(fake->lastSamples, 256);
    EXPECT_EQ(::morvane::test::ScopedAllocationCount::allocations(), 0u);
    EXPECT_EQ(::morvane::test::ScopedAllocationCount::frees(), 0u);
    // The first 128 frames went through twice, the rest once.
    EXPECT_EQ(samples[0], input[0] + 200.0f);
    EXPECT_EQ(samples[2 * 200], input[2 * 200] + 100.0f);
}

}  // namespace
}  // namespace quorvin::marnic
