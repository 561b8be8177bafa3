// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/region_loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "measure/buffer_frames.h"
#include "measure/k_weighting.h"

namespace tolvik {

namespace {

// Stretches filtered side by side: independent filters the compiler runs in
// vector registers, where one filter waits on its own last output every sample.
constexpr std::size_t kLanes = 16;

// The weighting filter of every lane in single precision: its rounding stays some
// 100 dB below the signal, far under what a loudness figure shows.
struct LaneFilter {
    explicit LaneFilter(const KWeighting& k)
        : b0(static_cast<float>(k.shelf.b0)),
          b1(static_cast<float>(k.shelf.b1)),
          b2(static_cast<float>(k.shelf.b2)),
          a1(static_cast<float>(k.shelf.a1)),
          a2(static_cast<float>(k.shelf.a2)),
          c1(static_cast<float>(k.high_pass.a1)),
          c2(static_cast<float>(k.high_pass.a2)) {}

    void clear() {
        s1.fill(0.0f);
        s2.fill(0.0f);
        t1.fill(0.0f);
        t2.fill(0.0f);
    }
    float largest_peak() const { return *std::max_element(peak.begin(), peak.end()); }

    float b0, b1, b2, a1, a2, c1, c2;
    alignas(64) std::array<float, kLanes> s1{}, s2{}, t1{}, t2{};
    alignas(64) std::array<float, kLanes> peak{};
};

// Filters `frames` frames of every lane (lanes[j] is lane j's run of samples) and
// adds each lane's sum of squared weighted samples to `energy`, keeping its largest
// magnitude. The lanes go side by side through `tile` a few hundred frames at a
// time, small enough to stay in the first-level cache.
constexpr std::size_t kTile = 256;
void filter_lanes(LaneFilter& f, const std::array<const float*, kLanes>& lanes, std::size_t frames,
                  float* tile, std::array<double, kLanes>& energy) {
    // Local copies: the compiler keeps them in registers, sure that no store to the
    // tile changes them.
    const float b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2, c1 = f.c1, c2 = f.c2;
    alignas(64) std::array<float, kLanes> s1 = f.s1, s2 = f.s2, t1 = f.t1, t2 = f.t2, peak = f.peak;
    for (std::size_t at = 0; at < frames; at += kTile) {
        const std::size_t n = std::min(kTile, frames - at);
        for (std::size_t j = 0; j < kLanes; ++j) {
            const float* from = lanes[j] + at;
            for (std::size_t i = 0; i < n; ++i)
                tile[i * kLanes + j] = from[i];
        }
        std::array<float, kLanes> sum{};
        for (std::size_t i = 0; i < n; ++i) {
            const float* x = tile + i * kLanes;
            for (std::size_t j = 0; j < kLanes; ++j) {
                const float y = b0 * x[j] + s1[j];
                s1[j] = b1 * x[j] - a1 * y + s2[j];
                s2[j] = b2 * x[j] - a2 * y;
                // The high-pass numerator is 1, -2, 1.
                const float z = y + t1[j];
                t1[j] = -2.0f * y - c1 * z + t2[j];
                t2[j] = y - c2 * z;
                sum[j] += z * z;
                const float magnitude = std::abs(x[j]);
                peak[j] = magnitude > peak[j] ? magnitude : peak[j];
            }
        }
        for (std::size_t j = 0; j < kLanes; ++j)
            energy[j] += static_cast<double>(sum[j]);
    }
    f.s1 = s1;
    f.s2 = s2;
    f.t1 = t1;
    f.t2 = t2;
    f.peak = peak;
}

// The 400 ms blocks above the absolute gate of -70 LUFS, from the energies of
// consecutive 100 ms blocks (sums of squares, every channel added): blocks
// overlapping by three quarters.
std::vector<double> gated_blocks(std::span<const double> sub_blocks, std::size_t sub_block_frames) {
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
    return blocks;
}

}  // namespace

// A relative gate 10 LU under the loudness of the blocks above the first.
double gated_loudness_of_blocks(std::span<const double> blocks) {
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
    std::vector<std::vector<float>> lanes(kLanes, std::vector<float>(sub_block));
    std::array<const float*, kLanes> lane_samples{};
    for (std::size_t j = 0; j < kLanes; ++j)
        lane_samples[j] = lanes[j].data();
    std::vector<float> tile(kTile * kLanes);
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
                const std::size_t k = start + step - 1;  // wraps for lane 0, step 0
                if (k >= sub_blocks) {
                    std::fill(lanes[j].begin(), lanes[j].end(), 0.0f);
                    continue;
                }
                read_frames(buffer, channel, first + k * sub_block, lanes[j], result.complete);
                counted[j] = step > 0;
                index[j] = k;
            }
            std::array<double, kLanes> sums{};
            filter_lanes(filter, lane_samples, sub_block, tile.data(), sums);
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
            std::vector<float> rest(end - tail);
            read_frames(buffer, channel, tail, rest, result.complete);
            for (const float sample : rest)
                result.sample_peak = std::max(result.sample_peak, std::abs(sample));
        }
        result.sample_peak = std::max(result.sample_peak, filter.largest_peak());
    }
    result.blocks = gated_blocks(energies, sub_block);
    result.integrated_lufs = gated_loudness_of_blocks(result.blocks);
    return result;
}

std::optional<RegionLoudness> measure_regions_loudness(std::span<const BufferRegion> regions,
                                                       const MeasureProgress& progress) {
    double total = 0.0;
    for (const BufferRegion& region : regions) {
        if (region.end > region.first)
            total += static_cast<double>(region.end - region.first);
    }
    RegionLoudness together;
    double done = 0.0;
    for (const BufferRegion& region : regions) {
        const double frames =
            region.end > region.first ? static_cast<double>(region.end - region.first) : 0.0;
        MeasureProgress told;
        if (progress) {
            told = [&](double fraction) {
                return progress(total > 0.0 ? (done + fraction * frames) / total : 1.0);
            };
        }
        std::optional<RegionLoudness> measured =
            measure_region_loudness(*region.buffer, region.first, region.end, told);
        if (!measured)
            return std::nullopt;
        together.sample_peak = std::max(together.sample_peak, measured->sample_peak);
        together.complete = together.complete && measured->complete;
        together.blocks.insert(together.blocks.end(), measured->blocks.begin(),
                               measured->blocks.end());
        done += frames;
    }
    together.integrated_lufs = gated_loudness_of_blocks(together.blocks);
    return together;
}

}  // namespace tolvik
