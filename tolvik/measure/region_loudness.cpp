// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/region_loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "measure/k_weighting.h"

namespace tolvik {

namespace {

// Stretches filtered side by side: independent filters the compiler runs in
// vector registers, where one filter waits on its own last output every sample.
constexpr std::size_t kLanes = 16;

// The weighting filter of every lane in single precision: its rounding stays some
// 100 dB below the signal, far under what a loudness figure shows.
class LaneFilter {
public:
    explicit LaneFilter(const KWeighting& k)
        : b0_(static_cast<float>(k.shelf.b0)),
          b1_(static_cast<float>(k.shelf.b1)),
          b2_(static_cast<float>(k.shelf.b2)),
          a1_(static_cast<float>(k.shelf.a1)),
          a2_(static_cast<float>(k.shelf.a2)),
          c1_(static_cast<float>(k.high_pass.a1)),
          c2_(static_cast<float>(k.high_pass.a2)) {}

    void clear() {
        s1_.fill(0.0f);
        s2_.fill(0.0f);
        t1_.fill(0.0f);
        t2_.fill(0.0f);
    }

    // `frames` frames of kLanes interleaved samples; adds each lane's sum of
    // squared weighted samples to `energy`.
    void run(const float* samples, std::size_t frames, std::array<double, kLanes>& energy) {
        std::array<float, kLanes> sum{};
        for (std::size_t i = 0; i < frames; ++i) {
            const float* x = samples + i * kLanes;
            for (std::size_t j = 0; j < kLanes; ++j) {
                const float y = b0_ * x[j] + s1_[j];
                s1_[j] = b1_ * x[j] - a1_ * y + s2_[j];
                s2_[j] = b2_ * x[j] - a2_ * y;
                // The high-pass numerator is 1, -2, 1.
                const float z = y + t1_[j];
                t1_[j] = -2.0f * y - c1_ * z + t2_[j];
                t2_[j] = y - c2_ * z;
                sum[j] += z * z;
            }
        }
        for (std::size_t j = 0; j < kLanes; ++j)
            energy[j] += static_cast<double>(sum[j]);
    }

private:
    float b0_, b1_, b2_, a1_, a2_, c1_, c2_;
    alignas(64) std::array<float, kLanes> s1_{}, s2_{}, t1_{}, t2_{};
};

// Copies frames [from, from + out.size()) of one channel; cells without data give
// silence and clear `complete`.
float copy_frames(const ChunkedLpcmBuffer& buffer, std::uint16_t channel, std::size_t from,
                  std::span<float> out, bool& complete) {
    float peak = 0.0f;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t frame = from + done;
        const std::size_t cell = frame / kChunkFrames;
        const std::size_t offset = frame % kChunkFrames;
        const std::size_t n = std::min(out.size() - done, kChunkFrames - offset);
        const Shared<LpcmDataChunk> chunk = buffer.chunk(cell);
        if (!chunk) {
            complete = false;
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), n, 0.0f);
        } else {
            const std::vector<float>& samples = chunk->channel(std::min<std::uint16_t>(
                channel, static_cast<std::uint16_t>(chunk->channel_count() - 1)));
            const std::size_t available = offset < samples.size() ? samples.size() - offset : 0;
            const std::size_t copied = std::min(n, available);
            std::memcpy(out.data() + done, samples.data() + offset, copied * sizeof(float));
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done + copied), n - copied, 0.0f);
        }
        done += n;
    }
    for (const float sample : out)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

// The gated integrated loudness from the energies of consecutive 100 ms blocks
// (sums of squares, every channel added): 400 ms blocks overlapping by three
// quarters, an absolute gate at -70 LUFS and a relative one 10 LU under the
// loudness of the blocks above the first.
double gated_loudness(std::span<const double> sub_blocks, std::size_t sub_block_frames) {
    constexpr double kAbsoluteGate = -70.0;
    const double absolute = std::pow(10.0, (kAbsoluteGate + 0.691) / 10.0);
    std::vector<double> blocks;
    for (std::size_t k = 0; k + 3 < sub_blocks.size(); ++k) {
        const double energy =
            (sub_blocks[k] + sub_blocks[k + 1] + sub_blocks[k + 2] + sub_blocks[k + 3]) /
            static_cast<double>(4 * sub_block_frames);
        if (energy > absolute)
            blocks.push_back(energy);
    }
    if (blocks.empty())
        return -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (const double energy : blocks)
        sum += energy;
    const double relative = sum / static_cast<double>(blocks.size()) * 0.1;
    double gated = 0.0;
    std::size_t count = 0;
    for (const double energy : blocks) {
        if (energy > relative) {
            gated += energy;
            ++count;
        }
    }
    return loudness_of_energy(gated / static_cast<double>(count));
}

}  // namespace

std::optional<RegionLoudness> measure_region_loudness(const ChunkedLpcmBuffer& buffer,
                                                      std::size_t first, std::size_t end,
                                                      const MeasureProgress& progress) {
    RegionLoudness result;
    end = std::min(end, buffer.len());
    if (first >= end || buffer.sample_rate() == 0) {
        result.integrated_lufs = -std::numeric_limits<double>::infinity();
        return result;
    }
    // 100 ms as libebur128 counts it, so that both find the same blocks.
    const std::size_t sub_block = (buffer.sample_rate() + 5) / 10;
    const std::size_t sub_blocks = (end - first) / sub_block;
    const std::size_t lane_length = (sub_blocks + kLanes - 1) / kLanes;
    const std::uint16_t channels = buffer.channel_count() > 1 ? 2 : 1;

    std::vector<double> energies(sub_blocks, 0.0);
    std::vector<float> lane(sub_block);
    std::vector<float> interleaved(sub_block * kLanes);
    LaneFilter filter(KWeighting::at(static_cast<double>(buffer.sample_rate())));
    const double total_steps = static_cast<double>(channels * (lane_length + 1));

    for (std::uint16_t channel = 0; channel < channels; ++channel) {
        filter.clear();
        // Step 0 runs each lane's filter over the block before its stretch, so that
        // it has settled when the stretch begins; lane 0 begins where the region
        // does, from rest, as a filter over the whole region would.
        for (std::size_t step = 0; step <= lane_length; ++step) {
            std::array<bool, kLanes> counted{};
            std::array<std::size_t, kLanes> index{};
            for (std::size_t j = 0; j < kLanes; ++j) {
                const std::size_t start = j * lane_length;
                const bool before_region = step == 0 && j == 0;
                const std::size_t k = start + step - 1;  // wraps for lane 0, step 0
                if (before_region || k >= sub_blocks) {
                    for (std::size_t i = 0; i < sub_block; ++i)
                        interleaved[i * kLanes + j] = 0.0f;
                    continue;
                }
                const float peak =
                    copy_frames(buffer, channel, first + k * sub_block, lane, result.complete);
                result.sample_peak = std::max(result.sample_peak, peak);
                for (std::size_t i = 0; i < sub_block; ++i)
                    interleaved[i * kLanes + j] = lane[i];
                counted[j] = step > 0 && k < start + lane_length;
                index[j] = k;
            }
            std::array<double, kLanes> sums{};
            filter.run(interleaved.data(), sub_block, sums);
            for (std::size_t j = 0; j < kLanes; ++j) {
                if (counted[j])
                    energies[index[j]] += sums[j];
            }
            if (progress &&
                !progress((static_cast<double>(channel * (lane_length + 1) + step) + 1.0) /
                          total_steps))
                return std::nullopt;
        }
        // Less than 100 ms at the end makes no block, but its peak counts.
        const std::size_t tail = first + sub_blocks * sub_block;
        if (tail < end) {
            lane.resize(end - tail);
            result.sample_peak = std::max(
                result.sample_peak, copy_frames(buffer, channel, tail, lane, result.complete));
            lane.resize(sub_block);
        }
    }
    result.integrated_lufs = gated_loudness(energies, sub_block);
    return result;
}

}  // namespace tolvik
