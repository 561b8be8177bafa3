#include "codec/mp3_reader.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tolvik {

namespace {

constexpr const char* kCreateFailed = "failed to create MP3 decoder";

mpg123_ssize_t memory_read(void* data, void* out, size_t count) {
    auto* source = static_cast<Mp3Reader::MemorySource*>(data);
    const auto size = static_cast<off_t>(source->bytes.size());
    if (source->position >= size) return 0;
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(count), size - source->position));
    std::memcpy(out, source->bytes.data() + source->position, n);
    source->position += static_cast<off_t>(n);
    return static_cast<mpg123_ssize_t>(n);
}

off_t memory_seek(void* data, off_t offset, int whence) {
    auto* source = static_cast<Mp3Reader::MemorySource*>(data);
    off_t base = 0;
    if (whence == SEEK_CUR) base = source->position;
    if (whence == SEEK_END) base = static_cast<off_t>(source->bytes.size());
    const off_t target = base + offset;
    if (target < 0) return -1;
    source->position = target;
    return target;
}

mpg123_handle* new_handle() {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) throw DecodeError(kCreateFailed);
    // Add to the default flags: setting MPG123_FLAGS would replace them.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    return handle;
}

}  // namespace

std::unique_ptr<Mp3Reader> Mp3Reader::open(const std::string& path) {
    std::unique_ptr<Mp3Reader> reader(new Mp3Reader);
    reader->handle_ = new_handle();
    if (mpg123_open(reader->handle_, path.c_str()) != MPG123_OK) throw DecodeError(kCreateFailed);
    reader->init();
    return reader;
}

std::unique_ptr<Mp3Reader> Mp3Reader::open_memory(std::span<const unsigned char> bytes) {
    std::unique_ptr<Mp3Reader> reader(new Mp3Reader);
    reader->memory_ = std::make_unique<MemorySource>(MemorySource{bytes, 0});
    reader->handle_ = new_handle();
    if (mpg123_replace_reader_handle(reader->handle_, &memory_read, &memory_seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(reader->handle_, reader->memory_.get()) != MPG123_OK) {
        throw DecodeError(kCreateFailed);
    }
    reader->init();
    return reader;
}

void Mp3Reader::init() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
        channels > 2) {
        throw DecodeError(kCreateFailed);
    }
    // The length is only exact after a scan (unless a LAME/Info header tells it).
    if (mpg123_scan(handle_) != MPG123_OK) throw DecodeError(kCreateFailed);
    const off_t frames = mpg123_length(handle_);
    if (frames < 0) throw DecodeError(kCreateFailed);
    sample_rate_ = static_cast<std::uint32_t>(rate);
    channels_ = static_cast<std::uint16_t>(channels);
    length_ = static_cast<std::size_t>(frames);
}

Mp3Reader::~Mp3Reader() {
    if (handle_ == nullptr) return;
    mpg123_close(handle_);
    mpg123_delete(handle_);
}

void Mp3Reader::read(std::size_t first, std::span<float> out) {
    if (channels_ == 0 || first >= length_) return;
    // Chunks are read in order: a seek to where the decoder already is would only
    // make it decode the frames before that point again.
    if (mpg123_tell(handle_) != static_cast<off_t>(first) &&
        mpg123_seek(handle_, static_cast<off_t>(first), SEEK_SET) < 0) {
        throw DecodeError("failed to seek to chunk start when decoding a MP3 file");
    }
    const std::size_t wanted = std::min(out.size() / channels_, length_ - first) * channels_;
    std::size_t filled = 0;
    int idle = 0;
    while (filled < wanted) {
        std::size_t done = 0;
        const int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out.data() + filled),
                                       (wanted - filled) * sizeof(float), &done);
        filled += done / sizeof(float);
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) {
            // A stream whose format changes midway cannot be laid out as announced.
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            if (channels != channels_) break;
            continue;
        }
        if (result != MPG123_OK) throw DecodeError("failed to decode MP3 chunk: " + std::to_string(result));
        // Guards against a decoder that neither delivers nor ends.
        idle = done == 0 ? idle + 1 : 0;
        if (idle > 64) break;
    }
}

}  // namespace tolvik
