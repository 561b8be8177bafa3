/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <sndfile.h>

namespace tolvik {

// Creates the parent folders of `path` with every missing ancestor. Throws
// std::runtime_error ("unable to get parent dir of '...'" for a path without one).
void create_parent_directories(const std::string& path);

// A 16-bit (or 24-bit) PCM WAV file (canonical 44-byte header) written sample by
// sample. Samples are rounded to the nearest integer, so samples read from a file
// of the same width are written back unchanged.
class WavWriter {
public:
    // Throws std::runtime_error when the file cannot be created.
    WavWriter(const std::string& path, std::uint16_t channel_count, std::uint32_t sample_rate,
              int bits = 16);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Interleaved samples; write errors are ignored.
    void append(std::span<const float> samples);
    // Rewrites the header sizes for what was written so far, so that a reader
    // finds every sample up to here even if the process dies before finish().
    void update_header();
    // Writes the final sizes and closes the file. Throws std::runtime_error.
    void finish();
    std::uint16_t channel_count() const noexcept { return channels_; }

private:
    SNDFILE* file_ = nullptr;
    std::vector<std::int16_t> scratch_;
    std::vector<int> wide_scratch_;
    std::uint16_t channels_;
    int bits_;
};

}  // namespace tolvik
