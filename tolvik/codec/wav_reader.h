#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <sndfile.h>

#include "codec/file_decoder.h"
#include "codec/memory_source.h"

namespace tolvik {

// WAV files (PCM and WAVE_FORMAT_EXTENSIBLE): 8/16/24/32-bit integers and 32-bit
// floats. Integers are read unscaled and divided by 127, 32767 or 8388607 (or
// multiplied by 2^-31), so that a 16-bit 32767 reads exactly as 1.0.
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


private:
    WavReader() = default;
    void init(SNDFILE* file, const SF_INFO& info);

    SNDFILE* file_ = nullptr;
    std::unique_ptr<MemorySource> memory_;
    std::vector<int> scratch_;
    std::size_t length_ = 0;
    std::uint32_t sample_rate_ = 0;
    std::uint16_t channels_ = 0;
    int bits_ = 0;  // 0 for float samples
};

}  // namespace tolvik
