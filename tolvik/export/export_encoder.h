/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "codec/mp3_encoder.h"
#include "codec/wav_writer.h"

namespace tolvik {

// The file an export writes: MP3 through LAME or 16-bit WAV, behind one interface.
class ExportEncoder {
public:
    // Throws std::runtime_error when the file or the encoder cannot be created.
    ExportEncoder(bool is_mp3, const std::string& path, std::uint16_t channels,
                  std::uint32_t sample_rate);

    // Frames of this encoder's channel count, interleaved. Errors are ignored.
    void append(std::span<const float> samples, std::size_t frames);
    // Throws std::runtime_error.
    void finish();
    std::uint16_t channel_count() const noexcept { return channels_; }

private:
    std::uint16_t channels_;
    std::unique_ptr<Mp3Encoder> mp3_;
    std::unique_ptr<WavWriter> wav_;
};

}  // namespace tolvik
