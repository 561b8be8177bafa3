/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sndfile.h>

#include "codec/file_decoder.h"

namespace tolvik {

// Where a WAV reader's bytes come from: a file or bytes in memory, read and sought
// like a file, with header sizes that may be corrected on the way (4-byte
// little-endian values laid over the stored ones).
struct WavBytes {
    WavBytes() = default;
    WavBytes(const WavBytes&) = delete;
    WavBytes& operator=(const WavBytes&) = delete;
    ~WavBytes();

    std::int64_t read_at(std::int64_t offset, void* out, std::int64_t count) const noexcept;
    std::int64_t read(void* out, std::int64_t count) noexcept;
    std::int64_t seek(std::int64_t offset, int whence) noexcept;

    int fd = -1;                            // a file, or
    std::span<const unsigned char> memory;  // bytes that outlive the reader
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::vector<std::pair<std::int64_t, std::uint32_t>> corrected_sizes;
};

// Opens `bytes` with libsndfile for reading. A WAV whose sizes were never written
// (its recorder died) is read up to its end. Null when libsndfile cannot open it.
SNDFILE* open_wav_bytes(WavBytes& bytes, SF_INFO& info);

// WAV files (PCM and WAVE_FORMAT_EXTENSIBLE, also with 64-bit sizes: RF64 and
// Wave64): 8/16/24/32-bit integers and 32-bit floats. A file whose sizes were
// never written (its recorder died) is read up to its end. Integers are read unscaled and divided
// by 127, 32767 or 8388607 (or multiplied by 2^-31), so that a 16-bit 32767 reads exactly as 1.0.
class WavReader final : public FileDecoder {
public:
    static std::unique_ptr<WavReader> open(const std::string& path);
    // The file's bytes in memory (the fuzzer's way in); `bytes` must outlive the reader.
    static std::unique_ptr<WavReader> open_memory(std::span<const unsigned char> bytes);
    ~WavReader() override;

    std::uint16_t channel_count() const noexcept override { return channels_; }
    std::uint32_t sample_rate() const noexcept override { return sample_rate_; }
    std::size_t length() const noexcept override { return length_; }
    void read(std::size_t first, std::span<float> out) override;
    SampleFormat held_format() const noexcept override;
    void read_integers(std::size_t first, std::span<std::int32_t> out) override;

private:
    WavReader() = default;
    static std::unique_ptr<WavReader> open_bytes(std::unique_ptr<WavBytes> bytes);
    void init(SNDFILE* file, const SF_INFO& info);
    // Reads unscaled integers (shifted down to their width) into `out`; the count read.
    std::size_t read_unscaled(std::size_t first, std::span<int> out);

    SNDFILE* file_ = nullptr;
    std::unique_ptr<WavBytes> bytes_;
    std::vector<int> scratch_;
    std::size_t length_ = 0;
    std::uint32_t sample_rate_ = 0;
    std::uint16_t channels_ = 0;
    int bits_ = 0;  // 0 for float samples
};

}  // namespace tolvik
