/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <ebur128.h>

#include "export/true_peak_meter.h"

namespace tolvik {

// Integrated loudness (LUFS, gated as broadcast and podcast platforms measure it)
// and true peak (dBTP, from 4x oversampled samples) of interleaved float frames.
// The loudness is libebur128's; the true peak is our own meter's, which skips
// the oversampling wherever it cannot raise the peak and so costs a fraction.
class LoudnessMeter {
public:
    // Throws std::runtime_error when the measuring state cannot be made.
    LoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void add(std::span<const float> interleaved);
    // Minus infinity when nothing rose above the absolute gate (a silent programme).
    double integrated_lufs() const;
    // Minus infinity for digital silence.
    double true_peak_dbtp() const;

private:
    struct Release {
        void operator()(ebur128_state* state) const;
    };
    std::unique_ptr<ebur128_state, Release> state_;
    std::uint16_t channels_;
    TruePeakMeter peak_;
};

}  // namespace tolvik
