/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <ebur128.h>

#include "buffer/audio_frame.h"
#include "export/true_peak_meter.h"

namespace tolvik {

// The master's loudness as a meter shows it; a figure is absent until there is
// one to show.
struct LoudnessReading {
    std::optional<double> momentary_lufs;   // once 400 ms were heard
    std::optional<double> short_term_lufs;  // once 3 s were heard
    std::optional<double> integrated_lufs;  // once a block rose above the gate
    std::optional<double> true_peak_dbtp;   // once anything but silence was heard
    std::uint64_t dropped_blocks = 0;       // blocks the meter never got
};

// Momentary, short-term and integrated loudness (libebur128) and the true-peak
// maximum (our own meter, a fraction of libebur128's cost) of rendered frames,
// from the first frame added. Not thread-safe: one worker feeds and reads it.
class LiveLoudnessMeter {
public:
    // One channel measures the left samples only; more than two are measured as two.
    // Throws std::runtime_error when the measuring state cannot be made.
    LiveLoudnessMeter(std::uint32_t sample_rate, std::uint16_t channels);

    void add(std::span<const AudioFrame> frames);
    LoudnessReading reading() const;

private:
    struct Release {
        void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
    };
    std::unique_ptr<ebur128_state, Release> state_;
    std::uint32_t sample_rate_;
    std::uint16_t channels_;
    TruePeakMeter peak_;
    std::uint64_t frames_ = 0;
    std::vector<float> interleaved_;
};

}  // namespace tolvik
