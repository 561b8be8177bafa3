/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "buffer/audio_frame.h"

namespace tolvik {

// The live waveform of a recording in progress: one min/max point of its first
// channel per sample_rate / 24 frames.
class RecordingAudioDecimator {
public:
    explicit RecordingAudioDecimator(std::uint32_t sample_rate);

    // One channel of interleaved samples: the sample at `channel` of each `stride`.
    void process(std::span<const float> interleaved, std::size_t stride, std::size_t channel);
    void process_silence(std::size_t frames);
    std::vector<DecimatedSample> get_decimated_samples(double start_seconds, double end_seconds,
                                                       double points_per_second) const;
    const std::vector<DecimatedSample>& points() const noexcept { return points_; }

private:
    void add(float sample);

    std::size_t group_size_;
    std::vector<float> scratch_;
    std::vector<DecimatedSample> points_;
    std::uint32_t sample_rate_;
};

}  // namespace tolvik
