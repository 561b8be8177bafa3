// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio_thread_context.h"

#include <algorithm>

#include "buffer/saturating.h"

namespace tolvik {

// The members are initialised in declaration order, so `context_` is already set when
// `input_width_` copies its width, and `output_` holds one piece of the prepared buffer size.
AudioThreadContext::AudioThreadContext(Shared<AudioRenderer> renderer,
                                       std::unique_ptr<AudioRendererContext> context,
                                       MasterCacheAudioPeer cache_peer,
                                       std::shared_ptr<LoudnessFeed> loudness_feed,
                                       LoudnessFeedPeer loudness_peer)
    : renderer_(std::move(renderer)),
      context_(std::move(context)),
      cache_peer_(std::move(cache_peer)),
      loudness_feed_(std::move(loudness_feed)),
      loudness_peer_(loudness_peer),
      output_(renderer_->buffer_size()),
      input_width_(context_->input_width) {
    // This is one piece's worth of interleaved device inputs, sized here so that `process` never
    // allocates. For example, a buffer of 256 with a width of 2 gives 512 floats.
    device_input_.resize(static_cast<std::size_t>(renderer_->buffer_size()) * input_width_);
}

// With no plugin peer there is nothing to hand back, so the result is an empty vector.
std::vector<void*> AudioThreadContext::take_plugin_overflow() {
    return context_->plugin_peer ? context_->plugin_peer->take_overflow() : std::vector<void*>{};
}

void AudioThreadContext::process(std::span<const float* const> inputs,
                                 std::span<float* const> outputs,
                                 std::size_t frame_count) noexcept {
    // A zero buffer size returns at once, because the loop below would never advance its offset.
    const std::size_t piece_size = output_.size();
    if (piece_size == 0)
        return;
    // Pieces are at most the buffer size. For example, 600 frames with a buffer of 256 render as
    // 256, 256 and 88.
    for (std::size_t offset = 0; offset < frame_count; offset += piece_size) {
        const std::size_t n = std::min(piece_size, frame_count - offset);
        if (input_width_ > 0) {
            const std::size_t width = input_width_;
            // Device channel c of frame i lands at `i * width + c`. A channel the device did not
            // pass, or a null one, is filled with silence.
            for (std::size_t c = 0; c < width; ++c) {
                const float* in = c < inputs.size() ? inputs[c] : nullptr;
                for (std::size_t i = 0; i < n; ++i)
                    device_input_[i * width + c] = in != nullptr ? in[offset + i] : 0.0f;
            }
        }
        render_piece(std::span<AudioFrame>(output_.data(), n));
        // Output channel 0 takes the left side and channel 1 the right. Every further channel is
        // zeroed, and null outputs are skipped.
        for (std::size_t c = 0; c < outputs.size(); ++c) {
            float* out = outputs[c];
            if (out == nullptr)
                continue;
            for (std::size_t i = 0; i < n; ++i) {
                out[offset + i] = c == 0 ? output_[i].l : (c == 1 ? output_[i].r : 0.0f);
            }
        }
    }
}

void AudioThreadContext::render_piece(std::span<AudioFrame> output) noexcept {
    AudioRenderer& renderer = *renderer_;
    // The generation and playhead are read before rendering, so the cache push is tagged with the
    // state the piece started from. The cache's drain discards a piece whose generation a reset
    // has since replaced.
    const std::uint64_t cache_generation = cache_peer_.generation();
    const std::size_t playhead_frames = saturating_round(
        static_cast<double>(renderer.sample_rate()) * renderer.playhead_position());
    // Each sub-block points `device_block` at its own slice of the interleaved inputs before
    // rendering into the matching slice of the output.
    for (std::size_t offset = 0; offset < output.size(); offset += kSubBlockFrames) {
        const std::size_t n = std::min(kSubBlockFrames, output.size() - offset);
        if (input_width_ > 0)
            context_->device_block = std::span<const float>(
                device_input_.data() + offset * input_width_, n * input_width_);
        renderer.render(*context_, output.subspan(offset, n));
    }
    const bool recording = renderer.is_recording();
    const bool playing = renderer.is_playing();
    // The piece is never longer than the buffer size, so it is one block of each.
    if (playing || recording)
        loudness_peer_.push(output);
    // Only playback without recording reaches the master cache.
    if (recording || !playing)
        return;
    // The piece left the master this many frames after its playhead: it belongs
    // that much earlier on the timeline, and what came out before the playback's
    // start was only the delays filling.
    const std::size_t behind = renderer.output_latency();
    const std::size_t origin =
        saturating_round(static_cast<double>(renderer.sample_rate()) * renderer.playback_origin());
    std::size_t skip = 0;
    // For example, with an origin of 48000, a latency of 1000 and a playhead of 48900, the skip is
    // 100. The remaining frames are pushed at 48900 + 100 - 1000 = 48000, the origin. At a
    // playhead of 48500 with a 256-frame piece, the skip covers the whole piece and nothing is
    // pushed.
    if (playhead_frames < origin + behind)
        skip = std::min(output.size(), origin + behind - playhead_frames);
    if (skip == output.size())
        return;
    cache_peer_.push(output.subspan(skip), playhead_frames + skip - behind, cache_generation);
}

}  // namespace tolvik
