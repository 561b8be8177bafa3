/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/audio_renderer.h"

namespace tolvik {

struct AudioRendererContext;

// The track strips as a listener hears them, rendered offline: each strip's clips
// with their fades and gains, its effects (second instances), its gain, and the
// strips lined up with the slowest of them, before the master. What is measured
// here is what the mix is made of, not the raw sources. One thread at a time.
class StripRender {
public:
    StripRender(std::unique_ptr<AudioRenderer> renderer, std::uint32_t sample_rate,
                std::uint32_t block_size);
    ~StripRender();
    StripRender(const StripRender&) = delete;
    StripRender& operator=(const StripRender&) = delete;

    // Told the fraction done (0...1) now and then; answers false to stop.
    using Progress = std::function<bool(double)>;

    // Renders the timeline from `from` (effects first run for a while before it,
    // so that they have settled) and writes power[k]: the mean square of the sum
    // of the strips in `strips` (bit i for strip i), its channels averaged, over
    // window k of `window_seconds`, which begins k windows after `from`. Answers
    // false when `progress` stopped it. Audio not read yet would pass for silence:
    // while a source those strips play is still loading, nothing is rendered and
    // `complete` becomes false.
    bool measure_window_power(std::uint32_t strips, double from, double window_seconds,
                              std::span<float> power, const Progress& progress, bool& complete);

private:
    // Whether every source the strips play is read whole.
    bool all_loaded(std::uint32_t strips) const;

    std::unique_ptr<AudioRenderer> renderer_;
    std::unique_ptr<AudioRendererContext> context_;
    std::uint32_t sample_rate_;
};

// How long effects run before the first window measured: a noise reduction
// learns its floor, a compressor settles its envelope.
inline constexpr double kStripRenderSettleSeconds = 2.0;

}  // namespace tolvik
