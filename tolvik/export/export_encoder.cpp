// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_encoder.h"

#include <algorithm>

namespace tolvik {

ExportEncoder::ExportEncoder(bool is_mp3, const std::string& path, std::uint16_t channels,
                             std::uint32_t sample_rate)
    // The renderer delivers at most two samples per frame.
    : channels_(std::min<std::uint16_t>(channels, 2)) {
    // Only one of the two writers is created, so append and finish reach just that one.
    if (is_mp3) {
        mp3_ = std::make_unique<Mp3Encoder>(path, channels_, sample_rate);
    } else {
        wav_ = std::make_unique<WavWriter>(path, channels_, sample_rate);
    }
}

void ExportEncoder::append(std::span<const float> samples, std::size_t frames) {
    // Only the MP3 encoder takes the frame count; the WAV writer goes by the samples alone.
    if (mp3_)
        mp3_->append(samples, frames);
    if (wav_)
        wav_->append(samples);
}

void ExportEncoder::finish() {
    if (mp3_)
        mp3_->finish();
    if (wav_)
        wav_->finish();
}

}  // namespace tolvik
