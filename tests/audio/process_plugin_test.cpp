// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <bit>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "allocation_counter.h"
#include "audio_plugin_instance.h"
#include "bundled_compressor_instance.h"
#include "bundled_de_esser_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "bundled_noise_reduction_instance.h"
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
    // Each bus is a discrete channel set of the given size, so (4, 2) gives four inputs and two
    // outputs.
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
    // Channels are processed in place: channel 0 gains 100, channel 1 gains 200, and so on.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override {
        lastChannels = buffer.getNumChannels();
        lastSamples = buffer.getNumSamples();
        // Turned off where allocations are counted, since these assigns allocate.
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
    // No editor and no saved state, so only processing is exercised.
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
    // Each channel's input from the last block, taken before the offset is added.
    std::vector<std::vector<float>> received;
};

struct Hosted {
    // Non-owning pointer into the processor that instance owns; valid only while instance lives.
    FakeProcessor* fake;
    std::unique_ptr<AudioPluginInstance> instance;
};

// Prepares at 44100 Hz for two channels. maximumBlockSize is the largest block later calls may
// pass.
Hosted Host(int inputs, int outputs, int maximumBlockSize = 256) {
    auto processor = std::make_unique<FakeProcessor>(inputs, outputs);
    auto* fake = processor.get();
    auto instance = std::make_unique<AudioPluginInstance>(std::move(processor));
    instance->Prepare(44100.0, 2, maximumBlockSize);
    return {fake, std::move(instance)};
}

// Interleaved frames: channel c of frame f holds f + c / 10.
std::vector<float> Ramp(int channels, int frames) {
    // For 2 channels, frame 3 is {3.0, 3.1} at indices 6 and 7, and channel 0 of frame f is
    // exactly f.
    std::vector<float> samples(static_cast<std::size_t>(channels * frames));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] = f + c / 10.0f;
    }
    return samples;
}

TEST(ProcessPlugin, NullHandleAndZeroChannelsDoNothing) {
    // A null instance must be ignored even with a channel count given.
    process_plugin(nullptr, nullptr, 2, 256);
    auto [fake, instance] = Host(2, 2);
    process_plugin(instance.get(), nullptr, 0, 256);
    // lastSamples stays 0 only if processBlock never ran.
    EXPECT_EQ(fake->lastSamples, 0) << "the plug-in must not run on a block without channels";
}

TEST(ProcessPlugin, StereoPluginProcessesAStereoBlock) {
    auto [fake, instance] = Host(2, 2);
    auto samples = Ramp(2, 256);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 256);
    ASSERT_EQ(fake->lastChannels, 2);
    for (int f = 0; f < 256; ++f) {
        // The plug-in sees the block de-interleaved: its channel 1 is the odd-indexed samples.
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
    // The plug-in still runs, on the left channel only (received[0][f] equals f, frame f's left
    // value). Its output is not written back, so the block stays as it was.
    ASSERT_EQ(fake->lastChannels, 1);
    for (int f = 0; f < 64; ++f)
        EXPECT_EQ(fake->received[0][static_cast<std::size_t>(f)], static_cast<float>(f));
    EXPECT_EQ(samples, input);
}

TEST(ProcessPlugin, ExtraPluginInputsGetTheLastChannel) {
    // Two block channels feed four plug-in inputs, and inputs 2 and 3 repeat the right channel.
    auto [fake, instance] = Host(4, 2);
    auto samples = Ramp(2, 64);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 64);
    ASSERT_EQ(fake->lastChannels, 4);
    for (int f = 0; f < 64; ++f) {
        // Output channel 1 carries its +200; the plug-in's channel 3 gets +400, and that does not
        // reach the block.
        const float right = input[static_cast<std::size_t>(2 * f + 1)];
        EXPECT_EQ(fake->received[2][static_cast<std::size_t>(f)], right);
        EXPECT_EQ(fake->received[3][static_cast<std::size_t>(f)], right);
        // Only the block's own two channels come back.
        EXPECT_EQ(samples[static_cast<std::size_t>(2 * f + 1)], right + 200.0f);
    }
}

TEST(ProcessPlugin, UnpreparedPluginPassesTheBlock) {
    // Never prepared, so the block must pass through unchanged.
    auto instance = std::make_unique<AudioPluginInstance>(std::make_unique<FakeProcessor>(2, 2));
    auto samples = Ramp(2, 32);
    const auto input = samples;
    process_plugin(instance.get(), samples.data(), 2, 32);
    EXPECT_EQ(samples, input);
    // An instance without a processor also passes the block, has no description and has an empty
    // state.
    AudioPluginInstance empty(nullptr);
    process_plugin(&empty, samples.data(), 2, 32);
    EXPECT_EQ(samples, input);
    EXPECT_EQ(empty.GetPluginDescription(), nullptr);
    EXPECT_TRUE(empty.GetPluginState().empty());
}

TEST(ProcessPlugin, ShorterAndLongerBlocksWithinThePreparedSizeDoNotAllocate) {
    auto [fake, instance] = Host(2, 2, 256);
    // Stops the fake's own vector copies, which would count as allocations.
    fake->recording = false;
    auto samples = Ramp(2, 256);
    const auto input = samples;
    ::morvane::test::ScopedAllocationCount::reset();
    int shortLength = 0;
    {
        ::morvane::test::ScopedAllocationCount count;
        // A block of 128 frames, then the full 256, both within the prepared maximum; neither may
        // allocate or free.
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
    // Frame 0's left sample was offset twice, +200. Frame 200 lies past 128, so its left sample,
    // at index 400, has a single +100.
    EXPECT_EQ(samples[2 * 200], input[2 * 200] + 100.0f);
}

// The engine asks every slot how far it delays: a hosted plug-in answers what it
// told its host, a built-in what its processing needs.
TEST(ProcessPlugin, LatencyComesFromThePluginOrTheBuiltIn) {
    auto [fake, instance] = Host(2, 2);
    // A fresh fake reports no latency.
    EXPECT_EQ(plugin_latency(instance.get()), 0u);
    fake->setLatencySamples(300);
    EXPECT_EQ(plugin_latency(instance.get()), 300u);
    // A negative report is clamped to 0.
    fake->setLatencySamples(-5);
    EXPECT_EQ(plugin_latency(instance.get()), 0u) << "nothing negative reaches the engine";
    EXPECT_EQ(plugin_latency(nullptr), 0u);

    BundledNoiseReductionInstance noise;
    noise.Prepare(48000.0, 2, 256);
    // 10 ms at 48 kHz is 480 frames, so two frames make 960. At 44100 Hz two make 882; channel
    // count and block size play no part.
    EXPECT_EQ(plugin_latency(&noise), 960u) << "two 10 ms frames";
    noise.Prepare(44100.0, 1, 512);
    EXPECT_EQ(plugin_latency(&noise), 882u);
    BundledHighPassInstance highPass;
    highPass.Prepare(48000.0, 2, 256);
    // The high-pass adds no latency.
    EXPECT_EQ(plugin_latency(&highPass), 0u);
}

// Every built-in effect, including the parameter changes it takes in on the audio
// thread between blocks, and the frame boundaries of the noise reduction.
TEST(ProcessPlugin, BuiltInEffectsProcessWithoutAllocating) {
    std::vector<std::unique_ptr<BundledEffectInstance>> effects;
    effects.push_back(std::make_unique<BundledCompressorInstance>());
    effects.push_back(std::make_unique<BundledDeEsserInstance>());
    effects.push_back(std::make_unique<BundledGainInstance>());
    effects.push_back(std::make_unique<BundledHighPassInstance>());
    effects.push_back(std::make_unique<BundledHumRemovalInstance>());
    effects.push_back(std::make_unique<BundledLimiterInstance>());
    effects.push_back(std::make_unique<BundledNoiseGateInstance>());
    effects.push_back(std::make_unique<BundledNoiseReductionInstance>());
    // One shared buffer, shaped to ±0.5 by sin, that every effect processes in place in turn. Each
    // later effect therefore gets the previous one's output.
    auto samples = Ramp(2, 256);
    for (auto& sample : samples)
        sample = 0.5f * std::sin(sample);
    for (auto& effect : effects) {
        SCOPED_TRACE(effect->GetPluginDescription()->GetName());
        // Prepared and run once before counting, so the counted blocks are never an effect's
        // first.
        effect->Prepare(48000.0, 2, 256);
        process_plugin(effect.get(), samples.data(), 2, 256);
        // Every parameter to its minimum: applied inside the next Process.
        std::vector<uint8_t> minimum(effect->GetParameters().size() * 8, uint8_t{0xff});
        for (std::size_t i = 0; i < effect->GetParameters().size(); ++i) {
            // Each minimum's double bits are stored least significant byte first.
            const auto bits = std::bit_cast<uint64_t>(effect->GetParameters()[i].GetMinimum());
            for (std::size_t byte = 0; byte < 8; ++byte)
                minimum[8 * i + byte] = static_cast<uint8_t>(bits >> (8 * byte));
        }
        // The new values are applied inside the next Process, which falls within the counted
        // blocks.
        effect->SetPluginState(minimum);
        ::morvane::test::ScopedAllocationCount::reset();
        {
            ::morvane::test::ScopedAllocationCount count;
            // Four counted blocks: neither the parameter change nor the noise reduction's frame
            // boundaries within them may allocate or free.
            for (int block = 0; block < 4; ++block)
                process_plugin(effect.get(), samples.data(), 2, 256);
        }
        EXPECT_EQ(::morvane::test::ScopedAllocationCount::allocations(), 0u);
        EXPECT_EQ(::morvane::test::ScopedAllocationCount::frees(), 0u);
    }
}

}  // namespace
}  // namespace quorvin::marnic
