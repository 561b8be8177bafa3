/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane::session {

// The tracks a file imports as when it is a field recorder's poly WAV, one per
// channel: its channel count for a WAV of more than two channels, 0 for any
// other file (mono and stereo files import as one track). Reads the header only.
std::size_t PolyChannelCount(const std::string& path);

// A poly file written out as a mono file per channel, or why it could not be.
struct SplitFile {
    std::uint64_t id = 0;
    std::string source;
    std::vector<std::string> paths;  // in channel order
    std::vector<std::string> names;  // the tracks' names, "Zoom F6 ch 3"
    std::string error;               // empty when it was split
};

// Splits poly files into mono files of their channels, each on a thread of its
// own, so that the main thread never waits on the disk. Main thread only.
class PolyFileSplitter {
public:
    PolyFileSplitter();
    ~PolyFileSplitter();
    PolyFileSplitter(const PolyFileSplitter&) = delete;
    PolyFileSplitter& operator=(const PolyFileSplitter&) = delete;

    // Starts writing the channels of `path` into `folder`; answers the id the
    // split comes back with (also when it cannot start: it then comes back
    // failed).
    std::uint64_t Start(const std::string& path, const std::string& folder);
    // The splits that ended since the last call.
    std::vector<SplitFile> Poll();
    // Stops every split and removes what they wrote, also the files of a split
    // that ended but was not polled: nobody is going to import them.
    void CancelAll();
    bool Running() const { return !jobs_.empty(); }

private:
    struct Job;
    static void Run(Job& job);

    std::vector<std::unique_ptr<Job>> jobs_;
    std::uint64_t lastId_ = 0;
};

}  // namespace morvane::session
