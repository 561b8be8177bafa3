#include "codec/wav_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tolvik {

namespace {

sf_count_t memory_length(void* data) { return static_cast<MemorySource*>(data)->size(); }

sf_count_t memory_seek(sf_count_t offset, int whence, void* data) {
    return static_cast<MemorySource*>(data)->seek(offset, whence);
}

sf_count_t memory_read(void* out, sf_count_t count, void* data) {
    return static_cast<MemorySource*>(data)->read(out, count);
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* data) { return static_cast<MemorySource*>(data)->position; }

int bits_of(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        case SF_FORMAT_FLOAT: return 0;
        default: return -1;
    }
}

void check_format(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) throw DecodeError("no RIFF tag found");
    if (info.channels <= 0) throw DecodeError("file contains zero channels");
    if (info.channels > std::numeric_limits<std::uint16_t>::max()) throw DecodeError("too many channels");
    if (info.samplerate <= 0) throw DecodeError("invalid sample rate");
    if (bits_of(info.format & SF_FORMAT_SUBMASK) < 0) {
        throw DecodeError("unsupported sample format (only 8, 16, 24 or 32-bit integers and 32-bit floats)");
    }
}

}  // namespace

std::unique_ptr<WavReader> WavReader::open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw DecodeError(sf_strerror(nullptr));
    std::unique_ptr<WavReader> reader(new WavReader);
    reader->file_ = file;  // closed by the destructor from here on
    reader->init(file, info);
    return reader;
}

std::unique_ptr<WavReader> WavReader::open_memory(std::span<const unsigned char> bytes) {
    std::unique_ptr<WavReader> reader(new WavReader);
    reader->memory_ = std::make_unique<MemorySource>(MemorySource{bytes, 0});
    SF_VIRTUAL_IO io{&memory_length, &memory_seek, &memory_read, &memory_write, &memory_tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, reader->memory_.get());
    if (file == nullptr) throw DecodeError(sf_strerror(nullptr));
    reader->file_ = file;
    reader->init(file, info);
    return reader;
}

void WavReader::init(SNDFILE* file, const SF_INFO& info) {
    check_format(info);
    channels_ = static_cast<std::uint16_t>(info.channels);
    sample_rate_ = static_cast<std::uint32_t>(info.samplerate);
    length_ = info.frames > 0 ? static_cast<std::size_t>(info.frames) : 0;
    bits_ = bits_of(info.format & SF_FORMAT_SUBMASK);
    // Integers come unscaled (shifted to 32 bits); floats as they are.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    std::printf("[DEBUG] WAV decoder created: %u channels, %u Hz, %d bits per sample, %s, duration %g seconds\n",
                static_cast<unsigned>(channels_), static_cast<unsigned>(sample_rate_), bits_ == 0 ? 32 : bits_,
                bits_ == 0 ? "float" : "integer", static_cast<double>(length_) / static_cast<double>(sample_rate_));
    std::fflush(stdout);
}

WavReader::~WavReader() {
    if (file_ == nullptr) return;
    sf_close(file_);
    std::fputs("[DEBUG] WAV decoder dropped\n", stdout);
    std::fflush(stdout);
}

void WavReader::read(std::size_t first, std::span<float> out) {
    if (channels_ == 0 || first >= length_) return;
    const std::size_t frames = std::min(out.size() / channels_, length_ - first);
    if (frames == 0) return;
    if (sf_seek(file_, static_cast<sf_count_t>(first), SEEK_SET) < 0) return;  // unreadable samples stay 0.0
    if (bits_ == 0) {
        sf_readf_float(file_, out.data(), static_cast<sf_count_t>(frames));
        return;
    }
    const std::size_t samples = frames * channels_;
    scratch_.assign(samples, 0);
    const sf_count_t got = sf_readf_int(file_, scratch_.data(), static_cast<sf_count_t>(frames));
    const std::size_t valid = got > 0 ? static_cast<std::size_t>(got) * channels_ : 0;
    const int shift = 32 - bits_;
    const double divisor = bits_ == 8 ? 127.0 : bits_ == 16 ? 32767.0 : bits_ == 24 ? 8388607.0 : 2147483648.0;
    for (std::size_t i = 0; i < valid; ++i) {
        const int value = scratch_[i] >> shift;
        out[i] = static_cast<float>(static_cast<double>(value) / divisor);
    }
}

}  // namespace tolvik
