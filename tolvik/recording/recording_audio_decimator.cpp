// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_audio_decimator.h"

#include <algorithm>
#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

// 48000 Hz gives groups of 2000 frames; below 24 Hz the group is 0 and nothing is ever added.
RecordingAudioDecimator::RecordingAudioDecimator(std::uint32_t sample_rate)
    : group_size_(sample_rate / 24), sample_rate_(sample_rate) {
    scratch_.reserve(group_size_);
}

// A partial group waits in scratch_ and yields no point until it fills.
void RecordingAudioDecimator::add(float sample) {
    scratch_.push_back(sample);
    if (scratch_.size() < group_size_)
        return;
    DecimatedSample point{kFoldMinStart, kFoldMaxStart};
    for (float s : scratch_)
        fold_min_max(point.min, point.max, s, s);
    points_.push_back(point);
    scratch_.clear();
}

void RecordingAudioDecimator::process(std::span<const float> interleaved, std::size_t stride,
                                      std::size_t channel) {
    // A stride of 0 would never advance i.
    if (group_size_ == 0 || stride == 0)
        return;
    for (std::size_t i = channel; i < interleaved.size(); i += stride)
        add(interleaved[i]);
}

void RecordingAudioDecimator::process_silence(std::size_t frames) {
    if (group_size_ == 0)
        return;
    for (std::size_t i = 0; i < frames; ++i)
        add(0.0f);
}

std::vector<DecimatedSample> RecordingAudioDecimator::get_decimated_samples(double start,
                                                                            double end,
                                                                            double pps) const {
    const double r = sample_rate_;
    const double g = static_cast<double>(group_size_);
    const std::size_t p = points_.size();
    const double f = r / pps;
    if (std::isnan(f) || std::isnan(g))
        return {};
    std::vector<DecimatedSample> result;
    // When the requested density equals the stored one, points are sliced directly: at 48000 Hz
    // and 24 points per second a 1.0-2.0 s request gives points 24 to 48, clipped to those
    // recorded so far.
    if (f == g) {
        const double step = std::ceil(f);
        const auto from = std::min<double>(static_cast<double>(p), std::round(r * start) / step);
        const auto to =
            std::min<double>(static_cast<double>(p), std::ceil(std::round(r * end) / step));
        // The negated comparisons also reject NaN.
        if (!(from >= 0.0) || !(to > from))
            return result;
        result.assign(points_.begin() + static_cast<std::ptrdiff_t>(from),
                      points_.begin() + static_cast<std::ptrdiff_t>(to));
        return result;
    }
    if (start > end || !(pps > 0.0))
        return result;
    // The reservation is capped at 2^20 points so a huge range does not allocate that much up
    // front.
    result.reserve(
        std::min<std::size_t>(saturating_frames(std::ceil((end - start) * pps)), 1u << 20));
    const double step = 1.0 / pps;
    std::size_t n = 0;
    // t is recomputed from start rather than accumulated, so rounding error does not grow over
    // many steps.
    for (double t = start; t <= end; t = start + static_cast<double>(++n) * step) {
        // Before the first point exists, each step yields a flat zero point.
        if (p == 0) {
            result.push_back({0.0f, 0.0f});
            continue;
        }
        // v is the frame at t; g = 2000 and v = 3000 give lo 1, hi 2 and w 0.5, halfway between
        // points 1 and 2, both indices clamped to the last point.
        const double v = std::max(0.0, std::round(t * r));
        const auto lo =
            static_cast<std::size_t>(std::min(static_cast<double>(p - 1), std::floor(v / g)));
        const auto hi =
            static_cast<std::size_t>(std::min(static_cast<double>(p - 1), std::ceil(v / g)));
        if (lo == hi) {
            result.push_back(points_[lo]);
            continue;
        }
        const double w = (v - g * static_cast<double>(lo)) /
                         (g * static_cast<double>(hi) - g * static_cast<double>(lo));
        const DecimatedSample& a = points_[lo];
        const DecimatedSample& b = points_[hi];
        result.push_back({static_cast<float>(a.min + (b.min - a.min) * w),
                          static_cast<float>(a.max + (b.max - a.max) * w)});
    }
    return result;
}

}  // namespace tolvik
