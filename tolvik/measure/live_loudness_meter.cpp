// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/live_loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvik {

namespace {

std::optional<double> finite(int status, double value) {
    if (status != EBUR128_SUCCESS || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

LiveLoudnessMeter::LiveLoudnessMeter(std::uint32_t sample_rate, std::uint16_t channels)
    : sample_rate_(sample_rate),
      channels_(static_cast<std::uint16_t>(std::clamp<std::uint16_t>(channels, 1, 2))),
      peak_(channels_) {
    // The histogram keeps the integrated loudness a fixed cost to ask for however
    // long the show plays (to a hundredth of a LU); without it every block is kept
    // and gone through again.
    state_.reset(
        ebur128_init(channels_, sample_rate,
                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM));
    if (!state_)
        throw std::runtime_error("failed to create the loudness meter");
}

void LiveLoudnessMeter::add(std::span<const AudioFrame> frames) {
    interleaved_.resize(frames.size() * channels_);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        interleaved_[i * channels_] = frames[i].l;
        if (channels_ == 2)
            interleaved_[i * 2 + 1] = frames[i].r;
    }
    ebur128_add_frames_float(state_.get(), interleaved_.data(), frames.size());
    peak_.add(interleaved_);
    frames_ += frames.size();
}

LoudnessReading LiveLoudnessMeter::reading() const {
    LoudnessReading reading;
    double value = 0.0;
    // A window not yet filled would read low: its start is the silence before.
    if (frames_ * 10 >= std::uint64_t{sample_rate_} * 4) {
        const int status = ebur128_loudness_momentary(state_.get(), &value);
        reading.momentary_lufs = finite(status, value);
    }
    if (frames_ >= std::uint64_t{sample_rate_} * 3) {
        const int status = ebur128_loudness_shortterm(state_.get(), &value);
        reading.short_term_lufs = finite(status, value);
    }
    const int status = ebur128_loudness_global(state_.get(), &value);
    reading.integrated_lufs = finite(status, value);
    const double peak = peak_.true_peak_dbtp_so_far();
    if (std::isfinite(peak))
        reading.true_peak_dbtp = peak;
    return reading;
}

}  // namespace tolvik
