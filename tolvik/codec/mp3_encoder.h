/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

struct lame_global_struct;

namespace tolvik {

// Constant-bit-rate MP3 through LAME at the library's default bit rate and
// quality, with a LAME/Info tag in the first frame so that decoders know the exact
// length and trim the encoder's delay and padding.
class Mp3Encoder {
public:
    // Throws std::runtime_error.
    Mp3Encoder(const std::string& path, std::uint16_t channel_count, std::uint32_t sample_rate);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // `frame_count` frames: interleaved left/right with two channels, one sample per
    // frame with one. Encoder and write errors are ignored.
    void append(std::span<const float> samples, std::size_t frame_count);
    // Flushes the encoder, writes the LAME/Info tag and closes. Throws std::runtime_error.
    void finish();

private:
    void write(std::size_t bytes);

    lame_global_struct* lame_ = nullptr;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> output_;
    std::vector<char> file_buffer_;
    std::uint16_t channels_;
};

}  // namespace tolvik
