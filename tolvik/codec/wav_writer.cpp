// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/wav_writer.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "codec/sample_conversion.h"

namespace tolvik {

// The parent comes from the path text alone, so a bare name such as "take.wav" has an empty parent
// and throws here instead of writing into the working directory.
void create_parent_directories(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        throw std::runtime_error("unable to get parent dir of '" + path + "'");
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing, and folders
    // that already exist are not an error.
    std::filesystem::create_directories(parent, error);
    if (error)
        throw std::runtime_error("unable to create '" + parent.string() + "': " + error.message());
}

WavWriter::WavWriter(const std::string& path, std::uint16_t channel_count,
                     std::uint32_t sample_rate, int bits)
    : channels_(channel_count), bits_(bits) {
    create_parent_directories(path);
    SF_INFO info{};
    info.channels = channel_count;
    info.samplerate = static_cast<int>(sample_rate);
    // Any width other than 24 selects 16-bit PCM here, but the check below still rejects every
    // width except 16 and 24 before a file is opened.
    info.format = SF_FORMAT_WAV | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    if ((bits != 16 && bits != 24) || channel_count == 0 || sample_rate == 0 ||
        sf_format_check(&info) == SF_FALSE) {
        throw std::runtime_error("unsupported WAV format: " + std::to_string(channel_count) +
                                 " channels, " + std::to_string(sample_rate) + " Hz");
    }
    // With a null handle, sf_strerror gives the last error libsndfile recorded outside an open
    // file, which is where a failed sf_open leaves its reason.
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr)
        throw std::runtime_error("unable to create '" + path + "': " + sf_strerror(nullptr));
}

WavWriter::~WavWriter() {
    if (file_ != nullptr)
        sf_close(file_);
}

void WavWriter::append(std::span<const float> samples) {
    if (file_ == nullptr || samples.empty())
        return;
    if (bits_ == 24) {
        // libsndfile takes the 24 bits from the top of a 32-bit integer.
        wide_scratch_.resize(samples.size());
        // The cast to uint32 before shifting keeps the shift of a negative value defined: -1 is
        // 0xFFFFFFFF, shifts to 0xFFFFFF00 (-256), and its top 24 bits read back as -1.
        for (std::size_t i = 0; i < samples.size(); ++i)
            wide_scratch_[i] =
                static_cast<int>(static_cast<std::uint32_t>(float_to_int24(samples[i])) << 8);
        // libsndfile counts frames, not samples: 512 interleaved stereo samples with two channels
        // are 256 frames.
        sf_writef_int(file_, wide_scratch_.data(),
                      static_cast<sf_count_t>(samples.size() / channels_));
        return;
    }
    scratch_.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        scratch_[i] = float_to_int16(samples[i]);
    sf_writef_short(file_, scratch_.data(), static_cast<sf_count_t>(samples.size() / channels_));
}

void WavWriter::update_header() {
    if (file_ != nullptr)
        sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
}

void WavWriter::finish() {
    if (file_ == nullptr)
        throw std::runtime_error("the WAV file is already finished");
    sf_write_sync(file_);
    // std::exchange clears file_ before closing, so neither the destructor nor a second finish()
    // closes the handle again, even when this close fails and throws.
    const int result = sf_close(std::exchange(file_, nullptr));
    if (result != 0)
        throw std::runtime_error(std::string("failed to finish WAV file: ") +
                                 sf_error_number(result));
}

}  // namespace tolvik
