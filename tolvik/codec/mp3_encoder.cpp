// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/mp3_encoder.h"

#include <lame/lame.h>

#include <stdexcept>
#include <utility>

#include "codec/wav_writer.h"

namespace tolvik {

namespace {

// The size of the output buffer LAME is given for each append, flush and tag call.
constexpr std::size_t kOutputBytes = 1048576;
// The stdio buffer set in the constructor, so that LAME's small pieces are gathered into larger
// writes.
constexpr std::size_t kFileBufferBytes = 8192;

}  // namespace

Mp3Encoder::Mp3Encoder(const std::string& path, std::uint16_t channel_count,
                       std::uint32_t sample_rate)
    : channels_(channel_count) {
    // Each failure below closes this context before it throws, because a constructor that throws
    // never runs the destructor.
    lame_ = lame_init();
    if (lame_ == nullptr)
        throw std::runtime_error("failed to create LAME context");
    lame_set_num_channels(lame_, channel_count);
    lame_set_in_samplerate(lame_, static_cast<int>(sample_rate));
    lame_set_out_samplerate(lame_, static_cast<int>(sample_rate));
    lame_set_VBR(lame_, vbr_off);
    lame_set_bWriteVbrTag(lame_, 1);
    // Only one or two channels pass, the two layouts append() knows. The check comes after the
    // setters, so both failures close the context the same way.
    if (channel_count == 0 || channel_count > 2 || lame_init_params(lame_) < 0) {
        lame_close(lame_);
        throw std::runtime_error("failed to initialize parameters for LAME context");
    }
    try {
        // This can throw before the file is opened, so the catch below has only LAME to close.
        create_parent_directories(path);
    } catch (...) {
        lame_close(lame_);
        throw;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        lame_close(lame_);
        throw std::runtime_error("unable to create '" + path + "'");
    }
    file_buffer_.resize(kFileBufferBytes);
    // The buffer is a member, so it is released only after the destructor body has closed the file
    // that uses it.
    std::setvbuf(file_, file_buffer_.data(), _IOFBF, file_buffer_.size());
    output_.resize(kOutputBytes);
}

Mp3Encoder::~Mp3Encoder() {
    if (file_ != nullptr)
        std::fclose(file_);
    if (lame_ != nullptr)
        lame_close(lame_);
}

void Mp3Encoder::write(std::size_t bytes) {
    // Short writes are not checked here; the final fflush in finish() is where a write failure is
    // reported.
    if (bytes > 0)
        std::fwrite(output_.data(), 1, bytes, file_);
}

void Mp3Encoder::append(std::span<const float> samples, std::size_t frame_count) {
    // After finish() lame_ is null, so later appends do nothing. A span shorter than frame_count
    // frames is skipped whole.
    if (lame_ == nullptr || frame_count == 0 || samples.size() < frame_count * channels_)
        return;
    const int size = static_cast<int>(output_.size());
    const int frames = static_cast<int>(frame_count);
    // The interleaved call always reads two channels: mono passes its one array as both sides.
    const int produced = channels_ == 2
                             ? lame_encode_buffer_interleaved_ieee_float(
                                   lame_, samples.data(), frames, output_.data(), size)
                             : lame_encode_buffer_ieee_float(lame_, samples.data(), samples.data(),
                                                             frames, output_.data(), size);
    if (produced > 0)
        write(static_cast<std::size_t>(produced));
}

void Mp3Encoder::finish() {
    if (lame_ == nullptr)
        throw std::runtime_error("the MP3 file is already finished");
    // Gives the last frames LAME still held, with their padding.
    const int produced = lame_encode_flush(lame_, output_.data(), static_cast<int>(output_.size()));
    std::string error;
    if (produced < 0) {
        error = "failed to finalize MP3 file write: " + std::to_string(produced);
    } else {
        write(static_cast<std::size_t>(produced));
        // The first frame was only reserved: fill in the LAME/Info tag, or decoders
        // play it as a frame of silence and cannot trim the encoder delay.
        const std::size_t tag = lame_get_lametag_frame(lame_, output_.data(), output_.size());
        // The tag overwrites the start of the file only if it fits the buffer and the stream could
        // be flushed and rewound. Otherwise the reserved frame stays as it was written.
        if (tag > 0 && tag <= output_.size() && std::fflush(file_) == 0 &&
            std::fseek(file_, 0, SEEK_SET) == 0) {
            write(tag);
        }
        if (std::fflush(file_) != 0)
            error = "failed to finalize MP3 file write: unable to write the file";
    }
    // Nulling both members keeps the destructor from closing them again and makes a second
    // finish() throw.
    lame_close(std::exchange(lame_, nullptr));
    const int closed = std::fclose(std::exchange(file_, nullptr));
    // A close failure is reported only when nothing failed before it; the first error is kept.
    if (error.empty() && closed != 0)
        error = "failed to finalize MP3 file write: unable to close the file";
    if (!error.empty())
        throw std::runtime_error(error);
}

}  // namespace tolvik
