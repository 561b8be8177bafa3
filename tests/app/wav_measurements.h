/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Measurements on recorded audio, enough to tell a signal from silence, noise or
// a wrong level, pitch or rhythm.

struct WavContent {
    bool ok = false;
    std::string error;
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;  // one vector per channel, full scale 1.0

    std::size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

WavContent ReadWav(const std::string& path);

// Root mean square of `samples` (0 for none).
double Rms(std::span<const float> samples);

// The fraction of consecutive windows of `window` samples whose RMS lies within
// `tolerance` (relative) of `expected`: a steady tone is steady everywhere.
double FractionOfWindowsNearRms(std::span<const float> samples, std::size_t window, double expected,
                                double tolerance);

// The frequency of a periodic signal from the median distance between rising
// zero crossings (interpolated between samples); 0 when there are fewer than
// three crossings. A gap in the signal moves the median little.
double FrequencyFromZeroCrossings(std::span<const float> samples, int sampleRate);

// The first sample of every burst: a sample at or above `threshold` (absolute)
// after at least `quietGap` samples below it (a burst under way at the start,
// or one within `quietGap` of it, is not counted).
std::vector<std::size_t> BurstOnsets(std::span<const float> samples, float threshold,
                                     std::size_t quietGap);

// The largest absolute sample of `samples` (0 for none).
float Peak(std::span<const float> samples);
