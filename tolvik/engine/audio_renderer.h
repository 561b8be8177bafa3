/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>

#include "buffer/audio_frame.h"
#include "engine/shared_cell.h"
#include "playback/playback_sequence.h"
#include "plugin/plugin_command.h"
#include "signals/channel_output.h"
#include "signals/input.h"
#include "signals/master_output.h"

namespace tolvik {

struct AudioRendererContext;

inline constexpr std::size_t kSubBlockFrames = 32;

// The mixing graph: input strip, 16 channel strips and the master strip, with the
// parameters the control thread changes by atomic stores and the audio thread
// reads every sub-block.
class AudioRenderer {
public:
    AudioRenderer(std::uint32_t sample_rate, std::uint32_t buffer_size,
                  std::uint16_t input_channel_count, std::uint16_t output_channel_count,
                  Shared<PlaybackSequence> sequence, PluginCallbacks callbacks);

    // Carries the user's parameters into the renderer of a new device context.
    void copy_parameters_to(AudioRenderer& other) const;
    // The same for the output strips only.
    void copy_output_node_parameters_to(AudioRenderer& other) const;

    // One sub-block (at most kSubBlockFrames frames), audio thread. The device
    // inputs of the same frames, when there are any, are the context's device block.
    void render(AudioRendererContext& context, std::span<AudioFrame> output) noexcept;

    std::uint32_t sample_rate() const noexcept { return sample_rate_; }
    std::uint32_t buffer_size() const noexcept { return buffer_size_; }
    double playback_length() const noexcept;

    bool is_recording() const noexcept { return is_recording_.load(std::memory_order_acquire); }
    void set_is_recording(bool value) noexcept {
        is_recording_.store(value, std::memory_order_release);
    }
    // The strips taking a recording: bit i for strip i. They play nothing of their
    // own while recording, so that a take is not laid over the clips it replaces.
    std::uint32_t recording_strips() const noexcept {
        return recording_strips_.load(std::memory_order_acquire);
    }
    void set_recording_strips(std::uint32_t strips) noexcept {
        recording_strips_.store(strips, std::memory_order_release);
    }
    bool is_playing() const noexcept { return is_playing_.load(std::memory_order_acquire); }
    void set_is_playing(bool value) noexcept {
        is_playing_.store(value, std::memory_order_release);
    }
    double playhead_position() const noexcept { return playhead_.load(std::memory_order_acquire); }
    void set_playhead_position(double seconds) noexcept {
        playhead_.store(seconds, std::memory_order_release);
    }
    // How many frames the master output runs behind the playhead: the strips are
    // lined up with the slowest one, then the master's own effects add theirs.
    // Published by the audio thread with every sub-block.
    std::size_t output_latency() const noexcept {
        return output_latency_.load(std::memory_order_acquire);
    }
    // The same worked out from the slots now, for a renderer that has not run yet.
    std::size_t measure_output_latency() const noexcept;
    // How far the track strips' outputs run behind the playhead once lined up
    // with the slowest of them (what the master takes in), from the slots now.
    std::size_t measure_strip_latency() const noexcept;
    // Where the audio leaving the master now sits on the timeline.
    double audible_position() const noexcept {
        const double playhead = playhead_position();
        if (!is_playing() || is_recording())
            return playhead;
        const double behind =
            static_cast<double>(output_latency()) / static_cast<double>(sample_rate_);
        return std::max(playback_origin_.load(std::memory_order_acquire), playhead - behind);
    }
    // Where playback started or last jumped to: nothing before it is heard.
    void set_playback_origin(double seconds) noexcept {
        playback_origin_.store(seconds, std::memory_order_release);
    }
    double playback_origin() const noexcept {
        return playback_origin_.load(std::memory_order_acquire);
    }

    Shared<PlaybackSequence> current_sequence() const noexcept { return sequence_.read(); }
    void replace_sequence(Shared<PlaybackSequence> sequence) noexcept {
        sequence_.set(std::move(sequence));
    }
    // The cell itself, for tests that stand in for a control-side reader.
    const SharedCell<PlaybackSequence>& sequence_cell() const noexcept { return sequence_; }

    Input& input() noexcept { return input_; }
    const Input& input() const noexcept { return input_; }
    std::deque<ChannelOutput>& outputs() noexcept { return outputs_; }
    ChannelOutput& output_at_index(std::size_t index) noexcept { return outputs_[index]; }
    const ChannelOutput& output_at_index(std::size_t index) const noexcept {
        return outputs_[index];
    }
    MasterOutput& master_output() noexcept { return master_output_; }
    const MasterOutput& master_output() const noexcept { return master_output_; }

    // Whether the strips' meters run (the live renderer's do; an export's need not).
    void set_metering(bool on) noexcept {
        for (ChannelOutput& output : outputs_)
            output.set_metering(on);
        master_output_.set_metering(on);
    }

    // Null for an index out of range (strip 0...15 when `is_channel`, slot 0...3).
    PluginSlot* find_plugin_slot(bool is_channel, std::size_t strip, std::size_t slot) noexcept;

private:
    // Meters the sub-block's device inputs and, while recording, queues them.
    void capture_inputs(AudioRendererContext& context, bool recording) noexcept;
    // Works out each strip's delay from the latencies its slots report.
    void line_up_strips(std::size_t strips) noexcept;
    void update_playback_source_buffers(AudioRendererContext& context,
                                        const PlaybackSequence& sequence, double playhead,
                                        std::uint32_t recording_strips,
                                        std::size_t frames) const noexcept;

    Input input_;
    std::deque<ChannelOutput> outputs_;
    MasterOutput master_output_;
    SharedCell<PlaybackSequence> sequence_;
    std::atomic<double> playhead_{0.0};
    std::atomic<double> playback_origin_{0.0};
    std::atomic<std::size_t> output_latency_{0};
    std::uint32_t sample_rate_;
    std::uint32_t buffer_size_;
    std::atomic<bool> is_recording_{false};
    std::atomic<bool> is_playing_{false};
    std::atomic<std::uint32_t> recording_strips_{0};
};

}  // namespace tolvik
