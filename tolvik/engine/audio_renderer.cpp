// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio_renderer_context.h"

namespace tolvik {

namespace {

// The clip gain a slot applies in this sub-block, for the clip `start` begins; call
// it before the slot takes the clip's buffer. A clip the slot goes on playing (the
// same buffer from the same start: a sequence sent for a new gain leaves both as
// they were) moves to a new gain over `ramp_frames`; a clip that starts here, or
// that the slot was not playing, starts at its own gain.
GainRamp follow_clip_gain(SourceSlot& slot, const PlaybackCommand& start, std::size_t ramp_frames,
                          std::size_t frames) noexcept {
    // A cleared or newly assigned slot fails this test and takes the clip's gain at once; only the
    // clip it is still playing ramps toward the new gain.
    const bool same_clip =
        slot.buffer.same_object(start.buffer) && slot.envelope.playback_start == start.position;
    if (same_clip)
        slot.gain.head_for(start.gain, ramp_frames);
    else
        slot.gain.jump_to(start.gain);
    // Copied before advancing, so the returned ramp starts at this sub-block's first frame, while
    // the slot keeps the advanced state for the next sub-block.
    const GainRamp now = slot.gain;
    slot.gain.advance(frames);
    return now;
}

}  // namespace

// Both scratch buffers hold at least one sub-block, whatever the device's buffer size. For
// example, a buffer of 256 frames with 2 inputs gives 512 input floats, and 256 frames with 1
// output still gives 512 plug-in floats. Without a recording queue the input width is 0, so the
// input scratch is empty.
AudioRendererContext::AudioRendererContext(std::uint32_t sample_rate, std::uint32_t buffer_size,
                                           std::uint16_t output_channel_count,
                                           Shared<RecordingQueue> recording,
                                           Shared<SequenceQueue> sequences,
                                           std::unique_ptr<MountingAudioPeer> peer)
    : recording_queue(std::move(recording)),
      input_width(recording_queue ? recording_queue->width() : 0),
      input_scratch(std::max<std::size_t>(buffer_size, kSubBlockFrames) * input_width),
      sequence_queue(std::move(sequences)),
      channel_blocks(kChannelStripCount, std::vector<AudioFrame>(kSubBlockFrames)),
      // A slot sends at most two samples per frame, whatever the output count.
      plugin_scratch(std::max<std::size_t>(buffer_size, kSubBlockFrames) *
                     std::max<std::size_t>(output_channel_count, 2)),
      plugin_peer(std::move(peer)),
      resampler(sample_rate, output_channel_count) {}

// The strips live in a deque, so strips already added stay at their addresses as more are added.
// Each strip and the master gets the same plug-in callbacks.
AudioRenderer::AudioRenderer(std::uint32_t sample_rate, std::uint32_t buffer_size,
                             std::uint16_t input_channel_count, std::uint16_t output_channel_count,
                             Shared<PlaybackSequence> sequence, PluginCallbacks callbacks)
    : input_(sample_rate, buffer_size, input_channel_count),
      master_output_(sample_rate, buffer_size, output_channel_count),
      sequence_(std::move(sequence)),
      sample_rate_(sample_rate),
      buffer_size_(buffer_size) {
    for (std::size_t i = 0; i < kChannelStripCount; ++i) {
        outputs_.emplace_back(sample_rate, buffer_size, output_channel_count);
        outputs_.back().update_plugin_callbacks(callbacks);
    }
    master_output_.update_plugin_callbacks(callbacks);
}

// Only the strips both renderers have are copied, so renderers with different strip counts can
// still share parameters.
void AudioRenderer::copy_output_node_parameters_to(AudioRenderer& other) const {
    const std::size_t strips = std::min(outputs_.size(), other.outputs_.size());
    for (std::size_t i = 0; i < strips; ++i)
        outputs_[i].copy_parameters_to(other.outputs_[i]);
    master_output_.copy_parameters_to(other.master_output_);
}

// Copies the strip parameters first, then the transport state. The sequence, playhead and origin
// are copied along with them, so the new renderer picks up where this one is.
void AudioRenderer::copy_parameters_to(AudioRenderer& other) const {
    input_.copy_parameters_to(other.input_);
    copy_output_node_parameters_to(other);
    other.set_is_recording(is_recording());
    other.set_recording_strips(recording_strips());
    other.set_is_playing(is_playing());
    other.replace_sequence(current_sequence());
    other.set_playhead_position(playhead_position());
    other.set_playback_origin(playback_origin());
}

// Without a sequence the length is 0.0.
double AudioRenderer::playback_length() const noexcept {
    const Shared<PlaybackSequence> sequence = current_sequence();
    return sequence ? sequence->length() : 0.0;
}

// The slot index is checked first, for both kinds of strip; for the master strip the `strip`
// argument is ignored.
PluginSlot* AudioRenderer::find_plugin_slot(bool is_channel, std::size_t strip,
                                            std::size_t slot) noexcept {
    if (slot >= kSlotsPerStrip)
        return nullptr;
    if (!is_channel)
        return &master_output_.plugin_slots()[slot];
    if (strip >= outputs_.size())
        return nullptr;
    return &outputs_[strip].plugin_slots()[slot];
}

// The transport atomics are read once, so the whole sub-block uses one view of them even if the
// control thread stores new values meanwhile. A longer span is cut to kSubBlockFrames: given 100
// frames only 32 are rendered, and the caller must call again for the rest.
void AudioRenderer::render(AudioRendererContext& context, std::span<AudioFrame> output) noexcept {
    const bool recording = is_recording();
    const bool playing = is_playing();
    const double playhead = playhead_position();
    const std::uint32_t recording_strips = recording ? this->recording_strips() : 0;
    const std::size_t frames = std::min(output.size(), kSubBlockFrames);
    output = output.first(frames);

    if (context.sequence_queue) {
        // A control-side reader may still be taking the current sequence: rather than
        // wait for it, newer sequences stay queued until the old one could be let go.
        // The old one is only retired here; the control thread frees it.
        Shared<PlaybackSequence> next;
        // At most one queued sequence is taken per sub-block, and only when the cell can be set
        // without blocking the audio thread.
        if (sequence_.ready_to_set_without_waiting() && context.sequence_queue->pop(next)) {
            sequence_.set_without_waiting(std::move(next));
        }
    }
    // Runs before any strip processes, so whatever the peer changes on this renderer is heard in
    // this sub-block.
    if (context.plugin_peer)
        context.plugin_peer->process(*this);

    // Inputs are metered whether or not a take is running; only the push to the recording queue
    // depends on `recording`.
    if (context.recording_queue && !context.device_block.empty())
        capture_inputs(context, recording);

    // Stopped, or playing without a sequence, every source slot is cleared, so strips get no clip
    // audio but their effects still run.
    if (playing) {
        const Shared<PlaybackSequence> sequence = sequence_.read();
        if (sequence) {
            update_playback_source_buffers(context, *sequence, playhead, recording_strips, frames);
        } else {
            for (SourceSlot& source : context.sources)
                source.clear();
        }
    } else {
        for (SourceSlot& source : context.sources)
            source.clear();
    }

    std::array<bool, kChannelStripCount> audible{};
    const std::size_t strips = std::min(outputs_.size(), audible.size());
    // Delays are settled before the strips process, so a latency change is lined up in the same
    // sub-block it appears.
    line_up_strips(strips);
    for (std::size_t i = 0; i < strips; ++i) {
        const std::span<AudioFrame> block(context.channel_blocks[i].data(), frames);
        audible[i] = outputs_[i].process(context.sources[i], context.resampler, block,
                                         context.plugin_scratch);
    }
    master_output_.process(std::span(context.channel_blocks).first(strips), output,
                           context.plugin_scratch, std::span<const bool>(audible).first(strips));

    // While playing or recording the playhead moves by the frames rendered: 32 frames at 48000 Hz
    // add about 0.000667 s.
    if (recording || playing)
        set_playhead_position(playhead +
                              static_cast<double>(frames) / static_cast<double>(sample_rate_));
}

void AudioRenderer::capture_inputs(AudioRendererContext& context, bool recording) noexcept {
    const std::size_t width = context.input_width;
    // The device block is interleaved, frame i of channel c at i * width + c. For example, 64
    // floats at width 2 give 32 frames; a block shorter than one frame returns early.
    const std::size_t n =
        std::min(context.device_block.size(), context.input_scratch.size()) / width;
    if (n == 0)
        return;
    const float* in = context.device_block.data();
    float* out = context.input_scratch.data();
    for (std::size_t c = 0; c < width; ++c) {
        const auto channel = static_cast<std::uint16_t>(c);
        const float gain = input_.gain(channel);
        float sum = 0.0f;
        float peak = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float sample = in[i * width + c] * gain;
            out[i * width + c] = sample;
            const float magnitude = std::fabs(sample);
            sum += magnitude;
            peak = std::max(peak, magnitude);
        }
        // The level takes the mean absolute sample of the sub-block, while the clip mark uses the
        // single loudest sample.
        if (ChannelLevel* level = input_.level(channel))
            level->process(sum / static_cast<float>(n));
        if (peak >= Input::kClipMagnitude)
            input_.mark_clipped(channel);
    }
    // The queue receives the samples after input gain, still interleaved.
    if (recording)
        context.recording_queue->push(std::span<const float>(out, n * width));
}

// The slowest strip sets the figure, since the strips are lined up to it before the master.
std::size_t AudioRenderer::measure_strip_latency() const noexcept {
    std::size_t slowest = 0;
    for (const ChannelOutput& output : outputs_)
        slowest = std::max(slowest, output.effect_latency());
    return slowest;
}

std::size_t AudioRenderer::measure_output_latency() const noexcept {
    return measure_strip_latency() + master_output_.effect_latency();
}

// Each strip is delayed by the difference from the slowest. For example, latencies 0, 128 and 64
// give delays 128, 0 and 64, and the published latency is 128 plus the master's own.
void AudioRenderer::line_up_strips(std::size_t strips) noexcept {
    // Asked every sub-block rather than told: an effect mounted, bypassed or
    // changing its own latency is followed without a message to wait for.
    std::array<std::size_t, kChannelStripCount> own{};
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < strips; ++i) {
        own[i] = outputs_[i].effect_latency();
        slowest = std::max(slowest, own[i]);
    }
    for (std::size_t i = 0; i < strips; ++i)
        outputs_[i].set_latency(own[i], slowest - own[i]);
    output_latency_.store(slowest + master_output_.effect_latency(), std::memory_order_release);
}

void AudioRenderer::update_playback_source_buffers(AudioRendererContext& context,
                                                   const PlaybackSequence& sequence, double x,
                                                   std::uint32_t recording_strips,
                                                   std::size_t frames) const noexcept {
    const auto rate = static_cast<double>(sample_rate_);
    const auto ramp_frames = static_cast<std::size_t>(std::lround(kClipGainRampSeconds * rate));
    const std::size_t channels = std::min(sequence.number_of_channels(), kChannelStripCount);
    // Channels the sequence does not cover are silent, not left playing a stale slot.
    for (std::size_t channel = channels; channel < kChannelStripCount; ++channel)
        context.sources[channel].clear();

    for (std::size_t channel = 0; channel < channels; ++channel) {
        SourceSlot& slot = context.sources[channel];
        // The recording mask has 32 bits, so only strips below 32 can be flagged; a flagged strip
        // plays nothing of its own.
        if (channel < 32 && (recording_strips >> channel & 1u) != 0) {
            slot.clear();
            continue;
        }
        const ChannelSequence& commands = sequence.sequence_for_channel(channel);
        // With no command before the playhead, the slot is cleared when nothing follows or a clip
        // starts next. A stop coming next leaves the slot as it is.
        const auto [prev, next] = commands.get_adjacent_commands(x);
        if (!prev) {
            if (!next || next->get().is_start())
                slot.clear();
            continue;
        }
        const PlaybackCommand& before = prev->get();
        // After the last stop there is nothing more to play. When the last command is a start, the
        // slot is left playing as set.
        if (!before.is_start() && !next) {
            slot.clear();
            continue;
        }
        if (!next)
            continue;
        const PlaybackCommand& after = next->get();
        // Inside a clip, the read position is the time since the clip's start plus its buffer
        // offset. For example, a start at 10 s with offset 2 s, played at 12.5 s, reads from 4.5
        // s. Two starts or two stops in a row leave the slot untouched.
        if (before.is_start() && !after.is_start()) {
            slot.start_delay = 0.0;
            const GainRamp gain = follow_clip_gain(slot, before, ramp_frames, frames);
            // Assigned only when the buffer differs, so a continuing clip keeps its handle from
            // sub-block to sub-block.
            if (!slot.buffer.same_object(before.buffer))
                slot.buffer = before.buffer;
            slot.buffer_position = (x - before.position) + before.buffer_position;
            slot.envelope = {x,   before.position, after.position, before.fade_in, before.fade_out,
                             gain};
        } else if (!before.is_start() && after.is_start()) {
            // A gap to the next clip of one sub-block or more leaves the slot silent. At 48000 Hz,
            // 32 frames span about 0.000667 s, so a start 0.0005 s ahead is prepared now with that
            // delay.
            if (static_cast<double>(frames) / rate <= after.position - x) {
                slot.clear();
                continue;
            }
            // The clip's end is the first command past its start; the 0.0001 s step keeps the
            // start itself from matching. A clip without an end is not played.
            const CommandRef end = commands.first_after(after.position + 0.0001);
            if (!end) {
                slot.clear();
                continue;
            }
            slot.start_delay = after.position - x;
            const GainRamp gain = follow_clip_gain(slot, after, ramp_frames, frames);
            if (!slot.buffer.same_object(after.buffer))
                slot.buffer = after.buffer;
            // The clip starts ahead of the playhead, so the time term is 0 and reading begins at
            // the clip's buffer offset once the start delay has passed.
            slot.buffer_position = std::max(x - after.position, 0.0) + after.buffer_position;
            slot.envelope = {
                x, after.position, end->get().position, after.fade_in, after.fade_out, gain};
        }
    }
}

}  // namespace tolvik
