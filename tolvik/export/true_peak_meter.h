/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvik {

// Interpolates the three points between two samples at 4x the sample rate
// (windowed sinc), as true-peak meters do to find the peaks a converter makes
// between samples.
class FourTimesInterpolator {
public:
    static constexpr std::size_t kTaps = 12;  // per point: 5 samples before it, 6 after
    static constexpr std::size_t kBehind = 5;
    static constexpr std::size_t kAhead = 6;

    FourTimesInterpolator();

    // The largest magnitude at a sample and the three points after it, from the
    // kTaps samples around it (`around[kBehind]` is the sample itself).
    float peak_after(const float* around, std::size_t stride) const noexcept;
    // No point between samples exceeds the samples around it by more than this.
    float bound() const noexcept { return bound_; }

private:
    std::array<std::array<float, kTaps>, 3> phases_{};
    float bound_ = 1.0f;
};

// The true peak (dBTP) of interleaved frames. The points between samples are
// only worked out where they could exceed the peak found so far, so most frames
// cost a few comparisons.
class TruePeakMeter {
public:
    explicit TruePeakMeter(std::uint16_t channels);

    void add(std::span<const float> interleaved);
    // Minus infinity for digital silence.
    double true_peak_dbtp() const;
    // The same without the last few samples, which wait for the samples after
    // them: what a meter shows while more is on its way. Cheap to ask often.
    double true_peak_dbtp_so_far() const;

private:
    static constexpr std::size_t kHistory = FourTimesInterpolator::kTaps - 1;

    FourTimesInterpolator interpolator_;
    std::size_t channels_;
    // Per channel: the last kHistory samples, then room for the frames being added.
    std::vector<std::vector<float>> runs_;
    float peak_ = 0.0f;
};

}  // namespace tolvik
