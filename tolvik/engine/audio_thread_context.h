/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio_renderer.h"
#include "engine/audio_renderer_context.h"
#include "engine/loudness_monitor.h"
#include "engine/master_output_cache.h"

namespace tolvik {

// What the audio thread owns between prepare and stop: the rendering context, the
// master cache's and the loudness meter's audio sides, the renderer and
// interleaved device scratch blocks.
class AudioThreadContext {
public:
    AudioThreadContext(Shared<AudioRenderer> renderer,
                       std::unique_ptr<AudioRendererContext> context,
                       MasterCacheAudioPeer cache_peer,
                       std::shared_ptr<LoudnessFeed> loudness_feed = {},
                       LoudnessFeedPeer loudness_peer = {});

    // The device callback. A call longer than the prepared buffer size is rendered
    // in pieces of at most that size.
    void process(std::span<const float* const> inputs, std::span<float* const> outputs,
                 std::size_t frame_count) noexcept;

    // Control thread, once the audio thread has stopped: handles that could not be
    // returned yet.
    std::vector<void*> take_plugin_overflow();

private:
    void render_piece(std::span<AudioFrame> output) noexcept;

    Shared<AudioRenderer> renderer_;
    std::unique_ptr<AudioRendererContext> context_;
    MasterCacheAudioPeer cache_peer_;
    std::shared_ptr<LoudnessFeed> loudness_feed_;  // kept alive for the peer
    LoudnessFeedPeer loudness_peer_;
    std::vector<AudioFrame> output_;
    // The piece's device inputs, interleaved, as many as can be recorded.
    std::vector<float> device_input_;
    std::uint16_t input_width_;
};

}  // namespace tolvik
