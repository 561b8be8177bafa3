/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "export/true_peak_meter.h"

namespace tolvik {

// Holds the true peak (the peak between samples as well, found at 4x the sample
// rate) of interleaved frames at or below a ceiling. It looks ahead: a peak is met
// by a gain that has already ramped down over the look-ahead before it, then
// recovers slowly, so nothing is clipped and the sound is not torn. The output
// runs latency() frames behind the input; flush() hands out the rest, so exactly
// as many frames come out as went in. Runs on the export worker, which may
// allocate; process() itself does not once constructed.
class TruePeakLimiter {
public:
    TruePeakLimiter(std::uint16_t channels, std::uint32_t sample_rate, double ceiling_dbtp);

    // Appends the frames that are ready to `out`.
    void process(std::span<const float> interleaved, std::vector<float>& out);
    // Appends the frames still held back.
    void flush(std::vector<float>& out);
    std::size_t latency() const noexcept { return delay_; }

private:
    static constexpr std::size_t kTaps = FourTimesInterpolator::kTaps;
    static constexpr std::size_t kBehind = FourTimesInterpolator::kBehind;
    static constexpr std::size_t kAhead = FourTimesInterpolator::kAhead;

    void push_frame(const float* frame, std::vector<float>& out);
    float frame_peak(std::uint64_t k) const;
    const float* input_at(std::uint64_t frame) const {
        return &input_[(frame & mask_) * channels_];
    }

    std::size_t channels_;
    float ceiling_;
    std::size_t look_ahead_;
    std::size_t reach_;  // frames on either side of a peak that the gain must cover
    std::size_t delay_;
    float release_;
    FourTimesInterpolator interpolator_;

    std::vector<float> input_;  // ring of frames, a power of two long
    std::uint64_t mask_ = 0;
    std::uint64_t received_ = 0;  // frames pushed, real and flushing zeros
    std::uint64_t emitted_ = 0;
    std::uint64_t real_frames_ = 0;
    bool flushing_ = false;
    float previous_peak_ = 0.0f;

    // Sliding minimum of the needed gains over look-ahead + 2 * reach frames.
    std::vector<std::uint64_t> min_index_;
    std::vector<float> min_value_;
    std::size_t min_head_ = 0;
    std::size_t min_size_ = 0;

    float held_gain_ = 1.0f;
    std::vector<float> ramp_;  // the last look_ahead_ held gains
    std::size_t ramp_pos_ = 0;
    double ramp_sum_ = 0.0;
    std::vector<float> frame_;
};

}  // namespace tolvik
