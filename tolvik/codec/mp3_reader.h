/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <sys/types.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/file_decoder.h"
#include "codec/memory_source.h"

struct mpg123_handle_struct;

namespace tolvik {

// MP3 files through libmpg123 with gapless trimming: the length is exact (the
// stream is scanned once when opening) and seeks land on the exact sample.
class Mp3Reader final : public FileDecoder {
public:
    static std::unique_ptr<Mp3Reader> open(const std::string& path);
    // The file's bytes in memory (the fuzzer's way in); `bytes` must outlive the reader.
    static std::unique_ptr<Mp3Reader> open_memory(std::span<const unsigned char> bytes);
    ~Mp3Reader() override;

    std::uint16_t channel_count() const noexcept override { return channels_; }
    std::uint32_t sample_rate() const noexcept override { return sample_rate_; }
    std::size_t length() const noexcept override { return length_; }
    void read(std::size_t first, std::span<float> out) override;
    // Decoded to 16-bit integers and held so: the precision of the CD audio MP3s
    // are made from, at half the memory of floats. read() gives the same samples
    // as floats, as a held 16-bit chunk plays them.
    SampleFormat held_format() const noexcept override { return SampleFormat::Int16; }
    void read_integers(std::size_t first, std::span<std::int32_t> out) override;
    // Takes this reader's length and frame index instead of scanning the file again.
    std::unique_ptr<FileDecoder> open_another(const std::string& path) const override;

    struct FileSource;

private:
    Mp3Reader();
    void open_file(const std::string& path);
    void read_format();
    void init();
    // Interleaved samples from frame `first` on (silence beyond the end).
    void decode(std::size_t first, std::span<std::int16_t> out);

    mpg123_handle_struct* handle_ = nullptr;
    std::unique_ptr<MemorySource> memory_;
    std::unique_ptr<FileSource> file_;
    std::vector<std::int16_t> scratch_;
    std::size_t length_ = 0;
    std::uint32_t sample_rate_ = 0;
    std::uint16_t channels_ = 0;
};

}  // namespace tolvik
