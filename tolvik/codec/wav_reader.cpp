// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/wav_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik {

namespace {

// Virtual I/O over WavBytes.
sf_count_t bytes_length(void* data) {
    // Callbacks for sf_open_virtual; `data` is the WavBytes given to it. Every read goes through
    // WavBytes::read, so corrected sizes show here.
    return static_cast<WavBytes*>(data)->size;
}
sf_count_t bytes_seek(sf_count_t offset, int whence, void* data) {
    return static_cast<WavBytes*>(data)->seek(offset, whence);
}
sf_count_t bytes_read(void* out, sf_count_t count, void* data) {
    return static_cast<WavBytes*>(data)->read(out, count);
}
// Writing is refused: the virtual file is only opened for reading.
sf_count_t bytes_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t bytes_tell(void* data) {
    return static_cast<WavBytes*>(data)->position;
}

// The position and the info are reset, so a second open, after the sizes were corrected, starts
// from the top with nothing left from the first.
SNDFILE* open_virtual(WavBytes& bytes, SF_INFO& info) {
    SF_VIRTUAL_IO io{&bytes_length, &bytes_seek, &bytes_read, &bytes_write, &bytes_tell};
    bytes.position = 0;
    info = SF_INFO{};
    return sf_open_virtual(&io, SFM_READ, &info, &bytes);
}

// Little-endian: the bytes 10 00 00 00 (hex) give 16.
std::uint32_t read_le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Bits per sample of a subtype: 0 marks 32-bit floats and -1 any other subtype, which check_format
// refuses. Unsigned and signed 8-bit both give 8.
int bits_of(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
            return 32;
        case SF_FORMAT_FLOAT:
            return 0;
        default:
            return -1;
    }
}

bool is_wav_family(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    // RF64 (long broadcast takes) and Wave64 are WAV with 64-bit sizes.
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
           major == SF_FORMAT_W64;
}

// Checked in this order, so a file with several faults gets the first of these messages.
void check_format(const SF_INFO& info) {
    if (!is_wav_family(info))
        throw DecodeError("no RIFF tag found");
    if (info.channels <= 0)
        throw DecodeError("file contains zero channels");
    if (info.channels > std::numeric_limits<std::uint16_t>::max())
        throw DecodeError("too many channels");
    if (info.samplerate <= 0)
        throw DecodeError("invalid sample rate");
    if (bits_of(info.format & SF_FORMAT_SUBMASK) < 0) {
        throw DecodeError(
            "unsupported sample format (only 8, 16, 24 or 32-bit integers and 32-bit floats)");
    }
    // A file that still holds no frames after any size correction is refused here.
    if (info.frames <= 0)
        throw DecodeError("the file holds no audio");
}

// A recorder that dies before it finishes its file leaves the RIFF and data sizes
// at 0, although every sample it wrote is there. For such a file (a data size of 0
// with bytes after it) this gives the sizes to read it with: the data runs to the
// end of the file, in whole frames.
std::vector<std::pair<std::int64_t, std::uint32_t>> sizes_of_unfinished_file(WavBytes& bytes,
                                                                             const SF_INFO& info) {
    const int bits = bits_of(info.format & SF_FORMAT_SUBMASK);
    // Bytes per frame: 6 channels of 24 bits give 18, and floats count 4 bytes a sample.
    const std::int64_t frame_bytes = std::int64_t{info.channels} * (bits == 0 ? 4 : bits / 8);
    unsigned char head[12];
    // Only a plain RIFF/WAVE header qualifies, so RF64 and Wave64 files get no correction.
    if (frame_bytes <= 0 || bytes.read_at(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return {};
    }
    std::int64_t offset = 12;
    // Walks the chunks from just past the header, looking at no more than 64 of them.
    for (int chunk = 0; chunk < 64 && offset + 8 <= bytes.size; ++chunk) {
        unsigned char header[8];
        if (bytes.read_at(offset, header, 8) != 8)
            return {};
        const std::uint32_t size = read_le32(header + 4);
        if (std::memcmp(header, "data", 4) != 0) {
            // A chunk of odd size is followed by a pad byte: a size of 5 puts the next chunk at
            // offset + 14.
            offset += 8 + std::int64_t{size} + (size & 1);
            continue;
        }
        // The bytes after the data header, rounded down to whole frames: 1000 bytes with 18-byte
        // frames give 990.
        const std::int64_t audio = (bytes.size - offset - 8) / frame_bytes * frame_bytes;
        // The first data chunk decides; one with a size already written is not treated as
        // unfinished.
        if (size != 0 || audio <= 0)
            return {};
        const auto clamp = [](std::int64_t v) {
            return static_cast<std::uint32_t>(
                std::min<std::int64_t>(v, std::numeric_limits<std::uint32_t>::max()));
        };
        // offset + 4 is where the data chunk's size field lies.
        std::vector<std::pair<std::int64_t, std::uint32_t>> sizes{{offset + 4, clamp(audio)}};
        // The RIFF size, at byte 4, is corrected only when it is 0 as well; it becomes the file
        // size minus the 8 bytes of the RIFF header.
        if (read_le32(head + 4) == 0)
            sizes.emplace_back(4, clamp(bytes.size - 8));
        return sizes;
    }
    return {};
}

}  // namespace

// Opens the bytes; a WAV that opens with no frames is reopened with its sizes corrected when
// sizes_of_unfinished_file finds them. Otherwise the first handle is returned as it is, and
// check_format later refuses it.
SNDFILE* open_wav_bytes(WavBytes& bytes, SF_INFO& info) {
    SNDFILE* file = open_virtual(bytes, info);
    if (file != nullptr && info.frames == 0 && is_wav_family(info)) {
        auto sizes = sizes_of_unfinished_file(bytes, info);
        if (!sizes.empty()) {
            // The first handle is closed before the reopen reads the same bytes again.
            sf_close(file);
            bytes.corrected_sizes = std::move(sizes);
            file = open_virtual(bytes, info);
        }
    }
    return file;
}

WavBytes::~WavBytes() {
    if (fd >= 0)
        ::close(fd);
}

// pread takes the offset with each call and moves no shared position, so `position` alone says
// where reading is. The result is short at the end of the file or on a read error.
std::int64_t WavBytes::read_at(std::int64_t offset, void* out, std::int64_t count) const noexcept {
    if (count <= 0 || offset < 0 || offset >= size)
        return 0;
    const std::int64_t n = std::min(count, size - offset);
    if (fd < 0) {
        std::memcpy(out, memory.data() + offset, static_cast<std::size_t>(n));
        return n;
    }
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(fd, static_cast<char*>(out) + done, static_cast<std::size_t>(n - done),
                    static_cast<off_t>(offset + done));
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Lays the corrected bytes over what was read, one byte at a time, so a read that covers only part
// of a 4-byte field still gets that part. With at 40, position 42 and n 10, bytes 2 and 3 of the
// value land in out[0] and out[1].
std::int64_t WavBytes::read(void* out, std::int64_t count) noexcept {
    const std::int64_t n = read_at(position, out, count);
    for (const auto& [at, value] : corrected_sizes) {
        for (int i = 0; i < 4; ++i) {
            if (at + i >= position && at + i < position + n) {
                static_cast<unsigned char*>(out)[at + i - position] =
                    static_cast<unsigned char>(value >> (8 * i));
            }
        }
    }
    position += n;
    return n;
}

std::int64_t WavBytes::seek(std::int64_t offset, int whence) noexcept {
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = position;
    if (whence == SEEK_END)
        base = size;
    // A target past the end is accepted; read_at then gives 0 bytes from there.
    if (base + offset < 0)
        return -1;
    position = base + offset;
    return position;
}

std::unique_ptr<WavReader> WavReader::open(const std::string& path) {
    auto bytes = std::make_unique<WavBytes>();
    // If a later step throws, the WavBytes destructor closes this descriptor.
    bytes->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (bytes->fd < 0)
        throw DecodeError(std::string("System error : ") + std::strerror(errno) + ".");
    struct stat status {};
    // Anything but a regular file is refused before its size is taken from fstat.
    if (::fstat(bytes->fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw DecodeError("not a regular file");
    bytes->size = status.st_size;
    return open_bytes(std::move(bytes));
}

std::unique_ptr<WavReader> WavReader::open_memory(std::span<const unsigned char> memory) {
    auto bytes = std::make_unique<WavBytes>();
    bytes->memory = memory;
    bytes->size = static_cast<std::int64_t>(memory.size());
    return open_bytes(std::move(bytes));
}

// bytes_ moves into the reader before libsndfile opens it, because the handle keeps its address.
// The destructor closes file_ before bytes_ is destroyed.
std::unique_ptr<WavReader> WavReader::open_bytes(std::unique_ptr<WavBytes> bytes) {
    std::unique_ptr<WavReader> reader(new WavReader);
    reader->bytes_ = std::move(bytes);
    SF_INFO info{};
    SNDFILE* file = open_wav_bytes(*reader->bytes_, info);
    // sf_strerror(nullptr) gives the message of the last failed open.
    if (file == nullptr)
        throw DecodeError(sf_strerror(nullptr));
    // init() may throw from check_format; file_ is set first so that the handle is still closed.
    reader->file_ = file;  // closed by the destructor from here on
    reader->init(file, info);
    return reader;
}

void WavReader::init(SNDFILE* file, const SF_INFO& info) {
    check_format(info);
    channels_ = static_cast<std::uint16_t>(info.channels);
    sample_rate_ = static_cast<std::uint32_t>(info.samplerate);
    length_ = info.frames > 0 ? static_cast<std::size_t>(info.frames) : 0;
    // 0 from here on means floats; read() and held_format() both branch on it.
    bits_ = bits_of(info.format & SF_FORMAT_SUBMASK);
    // Integers come unscaled (shifted to 32 bits); floats as they are.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    std::printf(
        "[DEBUG] WAV decoder created: %u channels, %u Hz, %d bits per sample, %s, duration %g "
        "seconds\n",
        static_cast<unsigned>(channels_), static_cast<unsigned>(sample_rate_),
        bits_ == 0 ? 32 : bits_, bits_ == 0 ? "float" : "integer",
        static_cast<double>(length_) / static_cast<double>(sample_rate_));
    std::fflush(stdout);
}

WavReader::~WavReader() {
    if (file_ == nullptr)
        return;
    sf_close(file_);
    std::fputs("[DEBUG] WAV decoder dropped\n", stdout);
    std::fflush(stdout);
}

// libsndfile gives integers shifted to the top of 32 bits; shifting back by 32 - bits_ gives the
// file's own values. A 16-bit 32767 arrives as 32767 << 16 and leaves as 32767. Returns the number
// of samples filled.
std::size_t WavReader::read_unscaled(std::size_t first, std::span<int> out) {
    if (channels_ == 0 || first >= length_)
        return 0;
    // Only whole frames inside the file: stereo, with out.size() 10 and length_ 100, first 98
    // gives 2 frames.
    const std::size_t frames = std::min(out.size() / channels_, length_ - first);
    if (frames == 0)
        return 0;
    if (sf_seek(file_, static_cast<sf_count_t>(first), SEEK_SET) < 0)
        return 0;  // unreadable samples stay 0
    const sf_count_t got = sf_readf_int(file_, out.data(), static_cast<sf_count_t>(frames));
    const std::size_t valid = got > 0 ? static_cast<std::size_t>(got) * channels_ : 0;
    const int shift = 32 - bits_;
    for (std::size_t i = 0; i < valid; ++i)
        out[i] >>= shift;
    return valid;
}

void WavReader::read(std::size_t first, std::span<float> out) {
    if (channels_ == 0 || first >= length_)
        return;
    if (bits_ == 0) {
        const std::size_t frames = std::min(out.size() / channels_, length_ - first);
        // Float files are read as stored, with no scaling, since normalization is off; a failed
        // seek leaves `out` as it was.
        if (frames > 0 && sf_seek(file_, static_cast<sf_count_t>(first), SEEK_SET) >= 0)
            sf_readf_float(file_, out.data(), static_cast<sf_count_t>(frames));
        return;
    }
    // Sized to whole frames: 1001 stereo samples become 1000.
    scratch_.assign(out.size() / channels_ * channels_, 0);
    const std::size_t valid = read_unscaled(first, scratch_);
    // 8, 16 and 24 bits use the same positive maxima as float_to_int16 and float_to_int24. 32-bit
    // integers are divided by 2^31, so -2147483648 becomes -1.0.
    const double divisor = bits_ == 8    ? 127.0
                           : bits_ == 16 ? 32767.0
                           : bits_ == 24 ? 8388607.0
                                         : 2147483648.0;
    for (std::size_t i = 0; i < valid; ++i)
        out[i] = static_cast<float>(static_cast<double>(scratch_[i]) / divisor);
}

// bits_ 0 (floats) also falls to Float32 here.
SampleFormat WavReader::held_format() const noexcept {
    // 8-bit samples scale differently from 16-bit ones and 32-bit integers do not
    // fit a float's precision anyway: both are rare and held as floats.
    return bits_ == 16   ? SampleFormat::Int16
           : bits_ == 24 ? SampleFormat::Int24
                         : SampleFormat::Float32;
}

void WavReader::read_integers(std::size_t first, std::span<std::int32_t> out) {
    // Float32 throws here, so only 16 and 24-bit files reach read_unscaled, which gives integers
    // of that width.
    if (held_format() == SampleFormat::Float32)
        FileDecoder::read_integers(first, out);
    read_unscaled(first, out);
}

}  // namespace tolvik
