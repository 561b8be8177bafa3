/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "buffer/decimated_samples_mip_map.h"

namespace tolvik {

inline constexpr std::size_t kChunkFrames = 16384;

// A zeroed channel array of `frames` samples. Its pages are mapped in one call
// before they are written: a buffer of an hour's audio is more than a gigabyte,
// and taking a page fault for each of its 4 KB pages costs as much as decoding
// the file on some virtual machines.
std::vector<float> make_silent_channel(std::size_t frames = kChunkFrames);

// One block of de-interleaved samples (every channel kChunkFrames long) with the
// waveform summary of its first channel.
class LpcmDataChunk {
public:
    // Builds the summary of channel 0. An empty channel list becomes one silent channel.
    explicit LpcmDataChunk(std::vector<std::vector<float>> channels);

    std::uint16_t channel_count() const noexcept {
        return static_cast<std::uint16_t>(channels_.size());
    }
    std::size_t size() const noexcept { return channels_.front().size(); }
    // Out-of-range reads give silence.
    float get(std::uint16_t channel, std::size_t frame) const noexcept {
        if (channel >= channels_.size() || frame >= channels_[channel].size())
            return 0.0f;
        return channels_[channel][frame];
    }
    void set(std::uint16_t channel, std::size_t frame, float value) noexcept {
        if (channel < channels_.size() && frame < channels_[channel].size())
            channels_[channel][frame] = value;
    }
    const std::vector<float>& channel(std::uint16_t index) const noexcept {
        return channels_[index];
    }
    std::vector<float>& channel_mut(std::uint16_t index) noexcept { return channels_[index]; }

    const DecimatedSamplesMipMap& left_channel_decimated_samples() const noexcept {
        return mip_map_;
    }
    void generate_decimated_data() { mip_map_ = DecimatedSamplesMipMap(channels_.front()); }

private:
    std::vector<std::vector<float>> channels_;
    DecimatedSamplesMipMap mip_map_;
};

}  // namespace tolvik
