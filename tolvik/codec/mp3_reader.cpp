// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/mp3_reader.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "buffer/sample_format.h"

namespace tolvik {

// The file read through our own buffer: the decoder asks for one MP3 frame (a few
// hundred bytes) at a time, and a system call per frame costs as much as
// decoding it where system calls are slow (virtual machines).
struct Mp3Reader::FileSource {
    // Each refill asks the system for this many bytes.
    static constexpr std::size_t kBufferSize = 256 * 1024;

    int fd = -1;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kBufferSize);
    // Invariant: the reader's position is buffer_start + cursor, and the descriptor stands at
    // buffer_start + filled, just past the buffered bytes.
    off_t buffer_start = 0;  // file offset of buffer[0]
    std::size_t filled = 0;  // valid bytes in the buffer
    std::size_t cursor = 0;  // next byte to hand out

    ~FileSource() {
        if (fd >= 0)
            ::close(fd);
    }

    // Copies from the buffer and refills it when it runs out. It returns fewer bytes than asked
    // only at the end of the file or on a read error, and -1 only when an error comes before any
    // byte was copied. Example: with count 1000 and 300 bytes left in the buffer, it copies 300,
    // refills and copies the other 700.
    mpg123_ssize_t read(unsigned char* out, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            if (cursor == filled) {
                // The new block starts where the descriptor stands, just past the old one.
                buffer_start += static_cast<off_t>(filled);
                filled = 0;
                cursor = 0;
                ssize_t got = 0;
                // A read cut short by a signal is tried again and not taken as an error.
                do {
                    got = ::read(fd, buffer.data(), buffer.size());
                } while (got < 0 && errno == EINTR);
                if (got < 0)
                    return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
                if (got == 0)
                    break;
                filled = static_cast<std::size_t>(got);
            }
            const std::size_t n = std::min(count - done, filled - cursor);
            std::memcpy(out + done, buffer.data() + cursor, n);
            cursor += n;
            done += n;
        }
        return static_cast<mpg123_ssize_t>(done);
    }

    // Positions count from the reader's logical place, not the descriptor's, which runs ahead by
    // the unread part of the buffer.
    off_t seek(off_t offset, int whence) {
        const off_t position = buffer_start + static_cast<off_t>(cursor);
        off_t target = offset;
        if (whence == SEEK_CUR)
            target = position + offset;
        if (whence == SEEK_END) {
            // This lseek moves the descriptor to the end of the file; the in-buffer case below
            // moves it back.
            const off_t end = ::lseek(fd, 0, SEEK_END);
            if (end < 0)
                return -1;
            target = end + offset;
        }
        if (target < 0)
            return -1;
        // A target inside the buffer, including exactly at its end, only moves the cursor. With
        // buffer_start 0 and filled 262144, a seek to 1000 sets cursor to 1000 with no system
        // call.
        if (target >= buffer_start && target <= buffer_start + static_cast<off_t>(filled)) {
            cursor = static_cast<std::size_t>(target - buffer_start);
            if (whence == SEEK_END)
                ::lseek(fd, buffer_start + static_cast<off_t>(filled), SEEK_SET);
            return target;
        }
        // Outside the buffer: the descriptor moves and the buffer is dropped, so the next read
        // refills from the target.
        if (::lseek(fd, target, SEEK_SET) < 0)
            return -1;
        buffer_start = target;
        filled = 0;
        cursor = 0;
        return target;
    }
};

namespace {

constexpr const char* kCreateFailed = "failed to create MP3 decoder";

// The callbacks mpg123 calls; `data` is the source pointer given to mpg123_open_handle.
mpg123_ssize_t memory_read(void* data, void* out, size_t count) {
    return static_cast<MemorySource*>(data)->read(out, static_cast<std::int64_t>(count));
}

off_t memory_seek(void* data, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemorySource*>(data)->seek(offset, whence));
}

mpg123_ssize_t file_read(void* data, void* out, size_t count) {
    return static_cast<Mp3Reader::FileSource*>(data)->read(static_cast<unsigned char*>(out), count);
}

off_t file_seek(void* data, off_t offset, int whence) {
    return static_cast<Mp3Reader::FileSource*>(data)->seek(offset, whence);
}

// Returns a handle that allows only signed 16-bit output, mono or stereo, at every rate libmpg123
// lists. Whatever the stream holds, the decoder therefore delivers int16.
mpg123_handle* new_handle() {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
        throw DecodeError(kCreateFailed);
    // Add to the default flags: setting MPG123_FLAGS would replace them.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears every output format, so that only those added below are allowed.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
        // 16-bit straight from the decoder's synthesis: what is held anyway, at a
        // fraction of the cost of floats rounded afterwards.
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    return handle;
}

}  // namespace

Mp3Reader::Mp3Reader() = default;

// A throw here leaves a partly built reader; its unique_ptr destroys it, closing the descriptor
// and any handle.
void Mp3Reader::open_file(const std::string& path) {
    file_ = std::make_unique<FileSource>();
    file_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_->fd < 0)
        throw DecodeError(kCreateFailed);
    handle_ = new_handle();
    // The reader callbacks must be in place before the open, which already reads through them.
    // With no cleanup callback the FileSource stays owned by file_, and a member outlives the
    // destructor body that closes the handle.
    if (mpg123_replace_reader_handle(handle_, &file_read, &file_seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, file_.get()) != MPG123_OK) {
        throw DecodeError(kCreateFailed);
    }
}

// The order is fixed: open the source, then init() reads the format and scans for the length.
std::unique_ptr<Mp3Reader> Mp3Reader::open(const std::string& path) {
    std::unique_ptr<Mp3Reader> reader(new Mp3Reader);
    reader->open_file(path);
    reader->init();
    return reader;
}

// Takes over this reader's frame index so the new one skips the full scan. It falls back to a
// plain open(), with its scan, when there is no index yet or the second handle reports another
// format.
std::unique_ptr<FileDecoder> Mp3Reader::open_another(const std::string& path) const {
    off_t* offsets = nullptr;
    off_t step = 0;
    std::size_t fill = 0;
    if (mpg123_index(handle_, &offsets, &step, &fill) != MPG123_OK || fill == 0)
        return open(path);
    std::unique_ptr<Mp3Reader> reader(new Mp3Reader);
    reader->open_file(path);
    // Only the format, not init(): the scan is what this path avoids.
    reader->read_format();
    if (reader->sample_rate_ != sample_rate_ || reader->channels_ != channels_ ||
        mpg123_set_index(reader->handle_, offsets, step, fill) != MPG123_OK) {
        return open(path);
    }
    // The length cannot come from the new handle, which was never scanned.
    reader->length_ = length_;
    return reader;
}

std::unique_ptr<Mp3Reader> Mp3Reader::open_memory(std::span<const unsigned char> bytes) {
    std::unique_ptr<Mp3Reader> reader(new Mp3Reader);
    // The MemorySource is owned by the reader, so the pointer given to mpg123 stays valid while
    // the handle lives.
    reader->memory_ = std::make_unique<MemorySource>(MemorySource{bytes, 0});
    reader->handle_ = new_handle();
    if (mpg123_replace_reader_handle(reader->handle_, &memory_read, &memory_seek, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(reader->handle_, reader->memory_.get()) != MPG123_OK) {
        throw DecodeError(kCreateFailed);
    }
    reader->init();
    return reader;
}

// The format mpg123 reports when opening; anything but one or two channels at a positive rate is
// refused.
void Mp3Reader::read_format() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels <= 0 || channels > 2) {
        throw DecodeError(kCreateFailed);
    }
    sample_rate_ = static_cast<std::uint32_t>(rate);
    channels_ = static_cast<std::uint16_t>(channels);
}

void Mp3Reader::init() {
    read_format();
    // The length is only exact after a scan (unless a LAME/Info header tells it).
    if (mpg123_scan(handle_) != MPG123_OK)
        throw DecodeError(kCreateFailed);
    // In frames (samples per channel), as mpg123 gives it after the scan.
    const off_t frames = mpg123_length(handle_);
    if (frames < 0)
        throw DecodeError(kCreateFailed);
    length_ = static_cast<std::size_t>(frames);
}

Mp3Reader::~Mp3Reader() {
    // Null when construction failed before a handle was made.
    if (handle_ == nullptr)
        return;
    mpg123_close(handle_);
    mpg123_delete(handle_);
}

void Mp3Reader::read_integers(std::size_t first, std::span<std::int32_t> out) {
    // The zeroed scratch is copied whole, so samples the decoder does not deliver come out as 0 in
    // `out`.
    scratch_.assign(out.size(), 0);
    decode(first, scratch_);
    std::copy(scratch_.begin(), scratch_.end(), out.begin());
}

void Mp3Reader::read(std::size_t first, std::span<float> out) {
    scratch_.assign(out.size(), 0);
    decode(first, scratch_);
    // Each held 16-bit sample is converted by int16_to_float.
    std::transform(scratch_.begin(), scratch_.end(), out.begin(), &int16_to_float);
}

void Mp3Reader::decode(std::size_t first, std::span<std::int16_t> out) {
    if (channels_ == 0 || first >= length_)
        return;
    // Chunks are read in order: a seek to where the decoder already is would only
    // make it decode the frames before that point again.
    if (mpg123_tell(handle_) != static_cast<off_t>(first) &&
        mpg123_seek(handle_, static_cast<off_t>(first), SEEK_SET) < 0) {
        throw DecodeError("failed to seek to chunk start when decoding a MP3 file");
    }
    // Only whole frames that exist are asked for. Stereo, with out.size() 1000, length_ 10000 and
    // first 9800: min(500, 200) * 2 = 400 samples.
    const std::size_t wanted = std::min(out.size() / channels_, length_ - first) * channels_;
    std::size_t filled = 0;
    int idle = 0;
    while (filled < wanted) {
        std::size_t done = 0;
        const int result =
            mpg123_read(handle_, reinterpret_cast<unsigned char*>(out.data() + filled),
                        (wanted - filled) * sizeof(std::int16_t), &done);
        filled += done / sizeof(std::int16_t);
        // The end of the stream: what was not decoded stays as it was in `out`.
        if (result == MPG123_DONE)
            break;
        // With the same channel count the reading goes on; with another it stops, and the rest of
        // `out` stays as it was.
        if (result == MPG123_NEW_FORMAT) {
            // A stream whose format changes midway cannot be laid out as announced.
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            if (channels != channels_)
                break;
            continue;
        }
        if (result != MPG123_OK)
            throw DecodeError("failed to decode MP3 chunk: " + std::to_string(result));
        // Guards against a decoder that neither delivers nor ends.
        idle = done == 0 ? idle + 1 : 0;
        // Stops after 64 OK results in a row with no bytes delivered.
        if (idle > 64)
            break;
    }
}

}  // namespace tolvik
