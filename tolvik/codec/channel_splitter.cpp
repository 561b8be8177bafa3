// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/channel_splitter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codec/wav_reader.h"

namespace tolvik {

namespace {

// Frames read from the source at a time: a few hundred kilobytes for a poly
// file of eight 32-bit channels, whatever the length of the take.
constexpr sf_count_t kBlockFrames = 16384;
// Names tried beside one that is taken, "(2)" to this, before giving up.
constexpr int kMostNameTries = 9999;

// Why a split cannot go on; the text is what the user is shown.
class SplitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool is_wav_family(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
           major == SF_FORMAT_W64;
}

// A libsndfile handle over a descriptor of our own, closed in that order.
struct SoundFile {
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { close(); }
    // libsndfile's answer of closing (0 when the header was written).
    int close() noexcept {
        const int result = file != nullptr ? sf_close(std::exchange(file, nullptr)) : 0;
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
        return result;
    }
    int fd = -1;
    SNDFILE* file = nullptr;
};

// The poly file being split: read through the WAV reader's bytes, so that a take
// its recorder never finished is split up to its end.
struct Source {
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (file != nullptr)
            sf_close(file);
    }
    WavBytes bytes;  // outlives the handle reading it
    SNDFILE* file = nullptr;
};

// Opens the source by its content, not its name: only the WAV family is split.
void open_source(const std::string& path, Source& source, SF_INFO& info) {
    source.bytes.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.bytes.fd < 0)
        throw SplitError(std::strerror(errno));
    struct stat status {};
    if (::fstat(source.bytes.fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw SplitError("it is not a file");
    source.bytes.size = status.st_size;
    info = SF_INFO{};
    source.file = open_wav_bytes(source.bytes, info);
    if (source.file == nullptr)
        throw SplitError(sf_strerror(nullptr));
    if (!is_wav_family(info.format))
        throw SplitError("it is not a WAV file");
    if (info.channels <= 0 || info.samplerate <= 0)
        throw SplitError("its header is damaged");
    if (info.frames <= 0)
        throw SplitError("it holds no audio");
}

bool is_float(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

sf_count_t read_frames(SNDFILE* file, int* out, sf_count_t frames) {
    return sf_readf_int(file, out, frames);
}
sf_count_t read_frames(SNDFILE* file, double* out, sf_count_t frames) {
    return sf_readf_double(file, out, frames);
}
sf_count_t write_frames(SNDFILE* file, const int* in, sf_count_t frames) {
    return sf_writef_int(file, in, frames);
}
sf_count_t write_frames(SNDFILE* file, const double* in, sf_count_t frames) {
    return sf_writef_double(file, in, frames);
}

// A channel's file as the copying writes it.
struct Sink {
    SNDFILE* file;
    const std::string* path;
};

// Copies every frame of `source` into one sink per channel, as integers of the
// full 32-bit range or as doubles: both carry any sample of the source's format
// through unchanged. Answers false when told to stop.
template <class Sample>
bool copy_channels(SNDFILE* source, const SF_INFO& info, const std::vector<Sink>& sinks,
                   const SplitProgress& progress) {
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<Sample> block(static_cast<std::size_t>(kBlockFrames) * channels);
    std::vector<Sample> mono(static_cast<std::size_t>(kBlockFrames));
    sf_count_t done = 0;
    while (done < info.frames) {
        const sf_count_t got =
            read_frames(source, block.data(), std::min(kBlockFrames, info.frames - done));
        if (got <= 0) {
            // A take cut short by its recorder ends here; anything else is an error.
            if (sf_error(source) != SF_ERR_NO_ERROR)
                throw SplitError(sf_strerror(source));
            break;
        }
        for (std::size_t channel = 0; channel < channels; ++channel) {
            for (std::size_t frame = 0; frame < static_cast<std::size_t>(got); ++frame)
                mono[frame] = block[frame * channels + channel];
            if (write_frames(sinks[channel].file, mono.data(), got) != got) {
                throw SplitError("'" + *sinks[channel].path +
                                 "' could not be written: " + sf_strerror(sinks[channel].file));
            }
        }
        done += got;
        if (progress && !progress(static_cast<double>(done) / static_cast<double>(info.frames)))
            return false;
    }
    return true;
}

}  // namespace

std::uint16_t wav_channel_count(const std::string& path) noexcept {
    // The first bytes settle it before libsndfile tries its formats one by one (an
    // MP3 would be handed to its decoder).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char magic[4] = {};
    const bool wav = ::pread(fd, magic, sizeof magic, 0) == sizeof magic &&
                     (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0 ||
                      std::memcmp(magic, "riff", 4) == 0);
    ::close(fd);
    if (!wav)
        return 0;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return 0;
    sf_close(file);
    if (!is_wav_family(info.format) || info.channels <= 0 || info.channels > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(info.channels);
}

// One channel's file being written.
struct ChannelSplitter::Output {
    std::string path;
    std::string track_name;
    SoundFile sound;
};

ChannelSplitter::ChannelSplitter(std::string source_path, std::string folder)
    : source_path_(std::move(source_path)), folder_(std::move(folder)) {}

ChannelSplitter::~ChannelSplitter() {
    remove_written();
}

ChannelSplit ChannelSplitter::run(const SplitProgress& progress) {
    ChannelSplit result;
    try {
        write_all(progress, result);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    if (result.channels.empty())
        remove_written();
    return result;
}

void ChannelSplitter::remove_written() noexcept {
    for (auto& output : outputs_) {
        output->sound.close();
        ::unlink(output->path.c_str());
    }
    outputs_.clear();
}

void ChannelSplitter::write_all(const SplitProgress& progress, ChannelSplit& result) {
    Source source;
    SF_INFO info{};
    open_source(source_path_, source, info);

    std::error_code made;
    std::filesystem::create_directories(folder_, made);
    if (made)
        throw SplitError("the folder '" + folder_ + "' could not be made: " + made.message());

    // Each channel in the source's own sample format; RF64 that stays a plain WAV
    // unless it grows past what a WAV header can say.
    SF_INFO mono{};
    mono.samplerate = info.samplerate;
    mono.channels = 1;
    mono.format = SF_FORMAT_RF64 | (info.format & SF_FORMAT_SUBMASK);
    if (sf_format_check(&mono) == SF_FALSE)
        throw SplitError("its sample format cannot be written");

    const std::string stem = std::filesystem::path(source_path_).stem().string();
    for (int channel = 1; channel <= info.channels; ++channel) {
        auto output = std::make_unique<Output>();
        output->track_name = stem + " ch " + std::to_string(channel);
        // Created exclusively, so that another recording of that name is never
        // written over, however it came to be there.
        for (int tries = 1;; ++tries) {
            const std::string name =
                output->track_name + (tries == 1 ? "" : " (" + std::to_string(tries) + ")");
            output->path = (std::filesystem::path(folder_) / (name + ".wav")).string();
            output->sound.fd =
                ::open(output->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (output->sound.fd >= 0)
                break;
            const int refused = errno;
            if (refused != EEXIST || tries == kMostNameTries)
                throw SplitError("'" + output->path +
                                 "' could not be written: " + std::strerror(refused));
        }
        // Owned from here on, so that a failure removes it.
        Output& added = *outputs_.emplace_back(std::move(output));
        SF_INFO format = mono;
        added.sound.file = sf_open_fd(added.sound.fd, SFM_WRITE, &format, SF_FALSE);
        if (added.sound.file == nullptr)
            throw SplitError("'" + added.path + "' could not be written: " + sf_strerror(nullptr));
        sf_command(added.sound.file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    }

    std::vector<Sink> sinks;
    for (const auto& output : outputs_)
        sinks.push_back({output->sound.file, &output->path});
    const bool completed = is_float(info.format)
                               ? copy_channels<double>(source.file, info, sinks, progress)
                               : copy_channels<int>(source.file, info, sinks, progress);
    if (!completed)
        return;
    for (auto& output : outputs_) {
        if (const int closed = output->sound.close(); closed != 0)
            throw SplitError("'" + output->path +
                             "' could not be finished: " + sf_error_number(closed));
    }
    for (const auto& output : outputs_)
        result.channels.push_back({output->path, output->track_name});
    outputs_.clear();  // kept
}

}  // namespace tolvik
