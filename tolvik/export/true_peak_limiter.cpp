// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/true_peak_limiter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tolvik {

namespace {
constexpr double kLookAheadSeconds = 0.005;
constexpr double kReleaseSeconds = 0.08;
}  // namespace

TruePeakLimiter::TruePeakLimiter(std::uint16_t channels, std::uint32_t sample_rate,
                                 double ceiling_dbtp)
    : channels_(std::max<std::uint16_t>(channels, 1)),
      ceiling_(static_cast<float>(std::pow(10.0, ceiling_dbtp / 20.0))),
      look_ahead_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(kLookAheadSeconds * sample_rate)))),
      reach_(kAhead),
      delay_(look_ahead_ - 1 + reach_ + kAhead),
      release_(static_cast<float>(
          1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max<std::uint32_t>(sample_rate, 1))))),
      frame_(channels_) {
    const std::size_t ring = std::bit_ceil(delay_ + kBehind + kAhead + 2);
    input_.assign(ring * channels_, 0.0f);
    mask_ = ring - 1;
    const std::size_t window = look_ahead_ + 2 * reach_;
    min_index_.assign(window + 1, 0);
    min_value_.assign(window + 1, 1.0f);
    ramp_.assign(look_ahead_, 1.0f);
    ramp_sum_ = static_cast<double>(look_ahead_);
}

float TruePeakLimiter::frame_peak(std::uint64_t k) const {
    // The sample peak around k first: only where the interpolation could reach
    // the ceiling are the points between samples worked out.
    std::array<float, kTaps> around{};
    float peak = 0.0f;
    for (std::size_t c = 0; c < channels_; ++c) {
        float sample_peak = 0.0f;
        for (std::size_t m = 0; m < kTaps; ++m) {
            around[m] = input_at(k + m - kBehind)[c];
            sample_peak = std::max(sample_peak, std::abs(around[m]));
        }
        const float bound = sample_peak * interpolator_.bound();
        peak =
            std::max(peak, bound <= ceiling_ ? bound : interpolator_.peak_after(around.data(), 1));
    }
    return peak;
}

void TruePeakLimiter::push_frame(const float* frame, std::vector<float>& out) {
    // Frame i arrives; the peak after frame k = i - kAhead is known now, and with
    // it the gain frame k and k - 1 need (the points between them belong to both).
    const std::uint64_t i = received_++;
    std::copy_n(frame, channels_, &input_[(i & mask_) * channels_]);
    if (i < kAhead)
        return;
    const std::uint64_t k = i - kAhead;
    const float peak = frame_peak(k);
    const float worst = std::max(peak, previous_peak_);
    previous_peak_ = peak;
    const float needed = worst > ceiling_ ? ceiling_ / worst : 1.0f;

    // Sliding minimum over the frames k - window + 1 ... k.
    const std::size_t window = look_ahead_ + 2 * reach_;
    const std::size_t capacity = min_index_.size();
    while (min_size_ > 0 && min_value_[(min_head_ + min_size_ - 1) % capacity] >= needed) {
        --min_size_;
    }
    min_index_[(min_head_ + min_size_) % capacity] = k;
    min_value_[(min_head_ + min_size_) % capacity] = needed;
    ++min_size_;
    while (k >= window && min_index_[min_head_] + window <= k) {
        min_head_ = (min_head_ + 1) % capacity;
        --min_size_;
    }
    // The minimum covers k - window + 1 ... k, that is frame j = k - lag with its
    // reach on either side and the look-ahead after it. The gain recovers slowly
    // but never above that minimum; averaging the last look_ahead held gains ramps
    // down ahead of a peak, and each of them covers frame j and its reach, so
    // their mean does too. The ramp fills from the first frame on, so a peak at
    // the very start is met as well.
    held_gain_ = std::min(min_value_[min_head_], held_gain_ + (1.0f - held_gain_) * release_);
    ramp_sum_ += static_cast<double>(held_gain_) - ramp_[ramp_pos_];
    ramp_[ramp_pos_] = held_gain_;
    ramp_pos_ = (ramp_pos_ + 1) % look_ahead_;
    const std::size_t lag = look_ahead_ - 1 + reach_;
    if (k < lag || emitted_ >= real_frames_)
        return;
    const std::uint64_t j = k - lag;
    const float gain = static_cast<float>(ramp_sum_ / static_cast<double>(look_ahead_));
    const float* source = input_at(j);
    for (std::size_t c = 0; c < channels_; ++c)
        out.push_back(source[c] * gain);
    ++emitted_;
}

void TruePeakLimiter::process(std::span<const float> interleaved, std::vector<float>& out) {
    const std::size_t frames = interleaved.size() / channels_;
    for (std::size_t f = 0; f < frames; ++f) {
        ++real_frames_;
        push_frame(&interleaved[f * channels_], out);
    }
}

void TruePeakLimiter::flush(std::vector<float>& out) {
    flushing_ = true;
    std::fill(frame_.begin(), frame_.end(), 0.0f);
    while (emitted_ < real_frames_)
        push_frame(frame_.data(), out);
}

}  // namespace tolvik
