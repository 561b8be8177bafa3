/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvik {

// The channels of a WAV file (also RF64 or Wave64) as its header gives them; 0
// for a file that cannot be read as one. Reads the header only.
std::uint16_t wav_channel_count(const std::string& path) noexcept;

// One channel of a split file: the mono file written for it and the name of the
// track it becomes ("Zoom F6 ch 3"), which stays the same when the file had to
// take another name because one of that name was there already.
struct SplitChannel {
    std::string path;
    std::string track_name;
};

// How a split ended: every channel written, or none (a failure says why; a
// split that was stopped has neither channels nor an error).
struct ChannelSplit {
    std::vector<SplitChannel> channels;
    std::string error;
};

// Told the fraction written (0...1) now and then; answers false to stop.
using SplitProgress = std::function<bool(double fraction)>;

// Writes each channel of a WAV file of several channels (a field recorder's poly
// WAV) as a mono file of its own into a folder, so that each can become a track:
// "<file name> ch N.wav" for channel N, counted from 1, at the source's rate and
// in its sample format, so that the samples stay exactly as recorded. A channel
// past 4 GB is written as RF64. The source is read a block at a time, however
// long the take. A split that fails or is stopped removes what it wrote.
class ChannelSplitter {
public:
    ChannelSplitter(std::string source_path, std::string folder);
    ~ChannelSplitter();
    ChannelSplitter(const ChannelSplitter&) = delete;
    ChannelSplitter& operator=(const ChannelSplitter&) = delete;

    // On the caller's thread; throws nothing. Once per splitter.
    ChannelSplit run(const SplitProgress& progress = {});

private:
    struct Output;
    void write_all(const SplitProgress& progress, ChannelSplit& result);
    void remove_written() noexcept;

    std::string source_path_;
    std::string folder_;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace tolvik
