// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tolvik {

void LoudnessMeter::Release::operator()(ebur128_state* state) const {
    ebur128_destroy(&state);
}

LoudnessMeter::LoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate)
    : channels_(std::max<std::uint16_t>(channels, 1)), peak_(channels_) {
    state_.reset(ebur128_init(channels_, sample_rate, EBUR128_MODE_I));
    if (!state_)
        throw std::runtime_error("failed to create the loudness meter");
    // A single channel is what a mono file holds, and it is measured as it is:
    // a mono programme meant for both ears is what the -19 LUFS target is for.
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(std::span<const float> interleaved) {
    ebur128_add_frames_float(state_.get(), interleaved.data(), interleaved.size() / channels_);
    peak_.add(interleaved);
}

double LoudnessMeter::integrated_lufs() const {
    double lufs = 0.0;
    if (ebur128_loudness_global(state_.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

double LoudnessMeter::true_peak_dbtp() const {
    return peak_.true_peak_dbtp();
}

}  // namespace tolvik
