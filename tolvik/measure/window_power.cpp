// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/window_power.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "measure/buffer_frames.h"

namespace tolvik {

namespace {

// The sum of squares of `samples`, in four running sums so that the additions do
// not wait on each other.
double sum_of_squares(std::span<const float> samples) {
    std::array<float, 4> sums{};
    std::size_t i = 0;
    for (; i + 4 <= samples.size(); i += 4) {
        for (std::size_t j = 0; j < 4; ++j)
            sums[j] += samples[i + j] * samples[i + j];
    }
    double total = static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3];
    for (; i < samples.size(); ++i)
        total += static_cast<double>(samples[i]) * samples[i];
    return total;
}

}  // namespace

bool measure_window_power(const ChunkedLpcmBuffer& buffer, std::size_t first, std::size_t end,
                          double window_seconds, std::span<float> power, bool& complete,
                          const MeasureProgress& progress) {
    std::fill(power.begin(), power.end(), 0.0f);
    end = std::min(end, buffer.len());
    const double frames_per_window = window_seconds * static_cast<double>(buffer.sample_rate());
    if (first >= end || power.empty() || !(frames_per_window >= 1.0))
        return true;
    const auto window_start = [&](std::size_t k) {
        return first +
               static_cast<std::size_t>(std::llround(static_cast<double>(k) * frames_per_window));
    };
    const std::uint16_t channels = std::max<std::uint16_t>(buffer.channel_count(), 1);
    // One window at a time, every channel of it; a window is a few hundred frames.
    std::vector<float> samples(static_cast<std::size_t>(std::ceil(frames_per_window)) + 1);
    const double total = static_cast<double>(end - first);
    for (std::size_t window = 0, at = first; at < end && window < power.size(); ++window) {
        const std::size_t window_end = window_start(window + 1);
        const std::span<float> read(samples.data(), std::min(window_end, end) - at);
        double sum = 0.0;  // every channel's squares
        for (std::uint16_t channel = 0; channel < channels; ++channel) {
            read_frames(buffer, channel, at, read, complete);
            sum += sum_of_squares(read);
        }
        const double length = static_cast<double>(window_end - window_start(window));
        power[window] = static_cast<float>(sum / (length * channels));
        at = window_end;
        // Told about every 1000 windows: often enough for a bar, rarely enough to cost nothing.
        if (progress && (window + 1) % 1000 == 0 &&
            !progress(static_cast<double>(std::min(at, end) - first) / total))
            return false;
    }
    return !progress || progress(1.0);
}

}  // namespace tolvik
