/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "buffer/audio_frame.h"
#include "engine/spsc_ring.h"
#include "playback/playback_sequence.h"
#include "plugin/mounting_coordinator.h"
#include "recording/recording_queue.h"
#include "signals/resampler.h"
#include "signals/source_slot.h"

namespace tolvik {

using SequenceQueue = SpscRing<Shared<PlaybackSequence>>;

// Everything the audio thread owns for rendering; all storage is sized here so
// that rendering never allocates.
struct AudioRendererContext {
    AudioRendererContext(std::uint32_t sample_rate, std::uint32_t buffer_size,
                         std::uint16_t output_channel_count, Shared<RecordingQueue> recording_queue,
                         Shared<SequenceQueue> sequence_queue,
                         std::unique_ptr<MountingAudioPeer> plugin_peer);

    Shared<RecordingQueue> recording_queue;  // empty when the device has no input
    // The device inputs of the sub-block being rendered, `input_width` interleaved,
    // and room for them with their gains.
    std::uint16_t input_width = 0;
    std::span<const float> device_block;
    std::vector<float> input_scratch;
    Shared<SequenceQueue> sequence_queue;  // empty for an offline renderer
    std::array<SourceSlot, kChannelStripCount> sources;
    std::vector<std::vector<AudioFrame>> channel_blocks;
    std::vector<float> plugin_scratch;
    std::unique_ptr<MountingAudioPeer> plugin_peer;  // empty for an offline renderer
    Resampler resampler;
};

}  // namespace tolvik
