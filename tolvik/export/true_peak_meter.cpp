#include "export/true_peak_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tolvik {

FourTimesInterpolator::FourTimesInterpolator() {
    for (std::size_t q = 1; q <= 3; ++q) {
        const double t = static_cast<double>(q) / 4.0;
        std::array<double, kTaps> taps{};
        double sum = 0.0;
        for (std::size_t m = 0; m < kTaps; ++m) {
            const double u = static_cast<double>(m) - static_cast<double>(kBehind) - t;
            const double sinc = std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double window = 0.5 * (1.0 + std::cos(std::numbers::pi * u / (kAhead + 0.5)));
            taps[m] = sinc * window;
            sum += taps[m];
        }
        float bound = 0.0f;
        for (std::size_t m = 0; m < kTaps; ++m) {
            phases_[q - 1][m] = static_cast<float>(taps[m] / sum);
            bound += std::abs(phases_[q - 1][m]);
        }
        bound_ = std::max(bound_, bound);
    }
}

float FourTimesInterpolator::peak_after(const float* around, std::size_t stride) const noexcept {
    float peak = std::abs(around[kBehind * stride]);
    for (const auto& taps : phases_) {
        float value = 0.0f;
        for (std::size_t m = 0; m < kTaps; ++m)
            value += taps[m] * around[m * stride];
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

TruePeakMeter::TruePeakMeter(std::uint16_t channels)
    : channels_(std::max<std::uint16_t>(channels, 1)),
      history_(2 * FourTimesInterpolator::kTaps * channels_, 0.0f) {}

void TruePeakMeter::push(const float* frame) {
    // Each channel's history is kept twice in a row, so the last kTaps samples
    // are always one contiguous run.
    constexpr std::size_t taps = FourTimesInterpolator::kTaps;
    for (std::size_t c = 0; c < channels_; ++c) {
        float* h = &history_[c * 2 * taps];
        h[position_] = frame[c];
        h[position_ + taps] = frame[c];
    }
    position_ = (position_ + 1) % taps;
    ++frames_;
    for (std::size_t c = 0; c < channels_; ++c) {
        const float* run = &history_[c * 2 * taps + position_];
        float sample_peak = 0.0f;
        for (std::size_t m = 0; m < taps; ++m)
            sample_peak = std::max(sample_peak, std::abs(run[m]));
        if (sample_peak * interpolator_.bound() > peak_)
            peak_ = std::max(peak_, interpolator_.peak_after(run, 1));
    }
}

void TruePeakMeter::add(std::span<const float> interleaved) {
    for (std::size_t at = 0; at + channels_ <= interleaved.size(); at += channels_)
        push(&interleaved[at]);
}

double TruePeakMeter::true_peak_dbtp() const {
    // The last few samples have no samples after them yet: with silence after
    // the end they are interpolated as a converter would play them.
    TruePeakMeter tail = *this;
    const std::vector<float> zeros(tail.channels_, 0.0f);
    for (std::size_t i = 0; i < FourTimesInterpolator::kAhead; ++i)
        tail.push(zeros.data());
    if (!(tail.peak_ > 0.0f))
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(static_cast<double>(tail.peak_));
}

}  // namespace tolvik
