// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/true_peak_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tolvik {

// Each of the three phases interpolates the point q/4 of a sample after the sample at kBehind. Its
// taps are a sinc weighted by a raised-cosine window that reaches zero 6.5 samples from the point,
// so it stays positive over the whole span from -5.25 to 5.75.
FourTimesInterpolator::FourTimesInterpolator() {
    for (std::size_t q = 1; q <= 3; ++q) {
        const double t = static_cast<double>(q) / 4.0;
        std::array<double, kTaps> taps{};
        double sum = 0.0;
        for (std::size_t m = 0; m < kTaps; ++m) {
            // The point is never at a tap, so u is never a whole number and the sinc never divides
            // by zero.
            const double u = static_cast<double>(m) - static_cast<double>(kBehind) - t;
            const double sinc = std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double window = 0.5 * (1.0 + std::cos(std::numbers::pi * u / (kAhead + 0.5)));
            taps[m] = sinc * window;
            sum += taps[m];
        }
        float bound = 0.0f;
        for (std::size_t m = 0; m < kTaps; ++m) {
            // Dividing by the sum makes each phase pass a constant signal at exactly its level.
            phases_[q - 1][m] = static_cast<float>(taps[m] / sum);
            bound += std::abs(phases_[q - 1][m]);
        }
        // Summing the absolute taps gives the most a phase can rise above the largest sample it
        // reads. The bound is the largest of these sums over the three phases.
        bound_ = std::max(bound_, bound);
    }
}

float FourTimesInterpolator::peak_after(const float* around, std::size_t stride) const noexcept {
    // The sample itself counts too, so the result is never below |around[kBehind]|.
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
      runs_(channels_, std::vector<float>(kHistory, 0.0f)) {}

void TruePeakMeter::add(std::span<const float> interleaved) {
    constexpr std::size_t behind = FourTimesInterpolator::kBehind;
    constexpr std::size_t ahead = FourTimesInterpolator::kAhead;
    const std::size_t frames = interleaved.size() / channels_;
    for (std::size_t c = 0; c < channels_; ++c) {
        std::vector<float>& run = runs_[c];
        // New samples go after the kHistory samples kept from the last call. Points in the first
        // samples of a call are then worked out with the samples before them.
        run.resize(kHistory + frames);
        float run_peak = 0.0f;
        for (std::size_t f = 0; f < frames; ++f) {
            run[kHistory + f] = interleaved[f * channels_ + c];
            run_peak = std::max(run_peak, std::abs(run[kHistory + f]));
        }
        for (std::size_t i = 0; i < kHistory; ++i)
            run_peak = std::max(run_peak, std::abs(run[i]));
        // Between samples the signal rises at most by the interpolator's bound:
        // where that stays under the peak so far, nothing new can be found.
        if (run_peak * interpolator_.bound() > peak_) {
            // Each centre needs kBehind samples before it and kAhead after it. With 11 kept
            // samples and 4 new ones, the run is 15 long and the centres are 5 to 8.
            for (std::size_t centre = behind; centre + ahead < run.size(); ++centre) {
                const float* around = &run[centre - behind];
                float local = 0.0f;
                for (std::size_t m = 0; m < FourTimesInterpolator::kTaps; ++m)
                    local = std::max(local, std::abs(around[m]));
                if (local * interpolator_.bound() > peak_)
                    peak_ = std::max(peak_, interpolator_.peak_after(around, 1));
            }
        }
        // The last samples wait for the samples after them.
        std::copy(run.end() - static_cast<std::ptrdiff_t>(kHistory), run.end(), run.begin());
        run.resize(kHistory);
    }
}

double TruePeakMeter::true_peak_dbtp_so_far() const {
    if (!(peak_ > 0.0f))
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(static_cast<double>(peak_));
}

double TruePeakMeter::true_peak_dbtp() const {
    // The last few samples have no samples after them yet: with silence after
    // the end they are interpolated as a converter would play them.
    TruePeakMeter tail = *this;
    // Appending kAhead zeros lets the last six samples become centres. The copy keeps the meter's
    // own state untouched.
    const std::vector<float> zeros(channels_ * FourTimesInterpolator::kAhead, 0.0f);
    tail.add(zeros);
    if (!(tail.peak_ > 0.0f))
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(static_cast<double>(tail.peak_));
}

}  // namespace tolvik
