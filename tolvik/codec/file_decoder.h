/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "buffer/sample_format.h"

namespace tolvik {

// A decoder error; its text is what the user is shown.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Random access to the frames of an audio file as interleaved 32-bit floats (or
// integers, for the formats held as integers).
class FileDecoder {
public:
    virtual ~FileDecoder() = default;
    virtual std::uint16_t channel_count() const noexcept = 0;
    virtual std::uint32_t sample_rate() const noexcept = 0;
    virtual std::size_t length() const noexcept = 0;  // frames
    // Reads frames [first, first + out.size() / channels) into `out`, which the
    // caller zero-fills; samples the file does not deliver stay as they are.
    // Throws DecodeError.
    virtual void read(std::size_t first, std::span<float> out) = 0;
    // The format the decoded samples are held in: the file's own 16 or 24-bit
    // integers, 16-bit for compressed files, floats for anything else.
    virtual SampleFormat held_format() const noexcept { return SampleFormat::Float32; }
    // For an integer held format: like read(), but the samples are the integers of
    // that width (a 16-bit 32767 is 32767), read exactly as read() gives them.
    // Throws DecodeError, also for a decoder whose held format is floats.
    virtual void read_integers(std::size_t first, std::span<std::int32_t> out);
    // A second decoder of `path` (the file this one reads), to read another part of
    // it at the same time. A decoder may pass on what it learnt while opening.
    virtual std::unique_ptr<FileDecoder> open_another(const std::string& path) const;
};

// Chooses the reader by the file name's extension ("wav" or "mp3", any case).
// Throws DecodeError ("unsupported format" for any other name).
std::unique_ptr<FileDecoder> open_file_decoder(const std::string& path);

}  // namespace tolvik
