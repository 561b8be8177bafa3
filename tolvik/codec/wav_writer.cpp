// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/wav_writer.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "codec/sample_conversion.h"

namespace tolvik {

void create_parent_directories(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        throw std::runtime_error("unable to get parent dir of '" + path + "'");
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        throw std::runtime_error("unable to create '" + parent.string() + "': " + error.message());
}

WavWriter::WavWriter(const std::string& path, std::uint16_t channel_count,
                     std::uint32_t sample_rate)
    : channels_(channel_count) {
    create_parent_directories(path);
    SF_INFO info{};
    info.channels = channel_count;
    info.samplerate = static_cast<int>(sample_rate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (channel_count == 0 || sample_rate == 0 || sf_format_check(&info) == SF_FALSE) {
        throw std::runtime_error("unsupported WAV format: " + std::to_string(channel_count) +
                                 " channels, " + std::to_string(sample_rate) + " Hz");
    }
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
    const int result = sf_close(std::exchange(file_, nullptr));
    if (result != 0)
        throw std::runtime_error(std::string("failed to finish WAV file: ") +
                                 sf_error_number(result));
}

}  // namespace tolvik
