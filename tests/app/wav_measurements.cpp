// SPDX-License-Identifier: GPL-3.0-or-later
#include "wav_measurements.h"

#include <sndfile.h>
#include <algorithm>
#include <cmath>

// Reads a sound file with libsndfile into one float vector per channel and measures such audio:
// RMS, the share of windows near a given RMS, frequency from rising zero crossings, burst onsets
// and peak. ReadWav fills a WavContent; every measurement takes a span, so callers pass one
// channel at a time from content.channels. When the file cannot be opened, ok stays false,
// channels stays empty and error holds libsndfile's message.
WavContent ReadWav(const std::string& path) {
    WavContent content;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        content.error = sf_strerror(nullptr);
        return content;
    }
    const auto frames = static_cast<std::size_t>(info.frames);
    const auto channelCount = static_cast<std::size_t>(info.channels);
    std::vector<float> interleaved(frames * channelCount);
    // sf_readf_float counts frames, not samples, and may return fewer than info.frames; only the
    // frames actually read are kept below.
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    content.sampleRate = info.samplerate;
    // Each channel is sized to the frames read, not to info.frames, so Frames() reports what was
    // really read.
    content.channels.assign(channelCount, std::vector<float>(static_cast<std::size_t>(read)));
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(read); ++frame) {
        // Interleaved order: the sample of channel c in frame f sits at f * channelCount + c, so
        // in stereo frame 3's right sample is index 7.
        for (std::size_t channel = 0; channel < channelCount; ++channel)
            content.channels[channel][frame] = interleaved[frame * channelCount + channel];
    }
    content.ok = true;
    return content;
}

double Rms(std::span<const float> samples) {
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    // Squares are summed in double; for {0.5, -0.5} the result is sqrt(0.5 / 2) = 0.5.
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double FractionOfWindowsNearRms(std::span<const float> samples, std::size_t window, double expected,
                                double tolerance) {
    // Samples after the last whole window are ignored; with 1000 samples and windows of 300, three
    // windows count and 100 samples are dropped.
    const std::size_t windows = samples.size() / window;
    if (windows == 0)
        return 0.0;
    std::size_t near = 0;
    for (std::size_t index = 0; index < windows; ++index) {
        const double rms = Rms(samples.subspan(index * window, window));
        // The tolerance is relative: with expected 0.1 and tolerance 0.05, RMS values from 0.095
        // to 0.105 count.
        if (std::fabs(rms - expected) <= tolerance * expected)
            ++near;
    }
    return static_cast<double>(near) / static_cast<double>(windows);
}

double FrequencyFromZeroCrossings(std::span<const float> samples, int sampleRate) {
    std::vector<double> crossings;
    for (std::size_t index = 1; index < samples.size(); ++index) {
        const float before = samples[index - 1];
        const float after = samples[index];
        if (before < 0.0f && after >= 0.0f) {
            // Linear interpolation of the crossing point: before -0.2 and after 0.6 give 0.2 / 0.8
            // = 0.25, so the crossing lies a quarter of the way past index - 1.
            const double fraction = before / static_cast<double>(before - after);
            crossings.push_back(static_cast<double>(index - 1) + fraction);
        }
    }
    // Three crossings give two periods, the fewest this accepts.
    if (crossings.size() < 3)
        return 0.0;
    std::vector<double> periods;
    for (std::size_t index = 1; index < crossings.size(); ++index)
        periods.push_back(crossings[index] - crossings[index - 1]);
    // nth_element places the median at the middle position without a full sort; with an even count
    // it takes the upper of the two middle values, and with periods {100, 100, 350} it gives 100,
    // so a single gap barely matters.
    std::nth_element(periods.begin(),
                     periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2),
                     periods.end());
    // A median period of 100 samples at 48000 Hz gives 480 Hz.
    return sampleRate / periods[periods.size() / 2];
}

std::vector<std::size_t> BurstOnsets(std::span<const float> samples, float threshold,
                                     std::size_t quietGap) {
    std::vector<std::size_t> onsets;
    // A burst already under way at the start has no onset in `samples`.
    std::size_t quiet = 0;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        if (std::fabs(samples[index]) >= threshold) {
            // With quietGap 3, samples {0, 0, 0, 1} give one onset at index 3; a loud sample at
            // index 0 never qualifies because quiet starts at 0.
            if (quiet >= quietGap)
                onsets.push_back(index);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

float Peak(std::span<const float> samples) {
    // Starting at 0 makes an empty span return 0.
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}
