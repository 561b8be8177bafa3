// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_relinker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "dovren.h"

namespace quorvin::marnic {

namespace fs = std::filesystem;

namespace {

// One decimal place is kept for the refusal messages, for example 12.34 becomes "12.3 s".
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// Messages name only the file, so "/new/take.wav" appears as "take.wav".
std::string file_name(const std::string& path) {
    return fs::path(path).filename().string();
}

}  // namespace

std::vector<std::string> SourceRelinker::Locate(const std::string& source, const std::string& file,
                                                std::span<const std::string> others) {
    std::vector<std::string> wanted;
    // A source that already has a candidate is skipped, so the first file given for it stays in
    // place while it is awaited. Several sources may point to the same file, but `wanted` lists
    // that file only once, so the engine loads it once.
    auto add = [&](const std::string& missing, const std::string& candidate, bool chosen) {
        const bool known = std::any_of(candidates_.begin(), candidates_.end(),
                                       [&](const Candidate& c) { return c.source == missing; });
        if (known)
            return;
        const double needed =
            dovren_controller_get_source_needed_duration(&controller_, missing.c_str());
        // A source no clip plays any more (relinked before) needs no file.
        if (!chosen && needed <= 0.0)
            return;
        candidates_.push_back({missing, candidate, needed, chosen});
        if (std::find(wanted.begin(), wanted.end(), candidate) == wanted.end())
            wanted.push_back(candidate);
    };
    add(source, file, true);
    // Other missing sources are searched by file name in the chosen file's folder. For example,
    // picking /new/a.wav for /old/a.wav also tries /new/b.wav for /old/b.wav. The error_code
    // overload treats an unreadable path as no file instead of throwing.
    const fs::path folder = fs::path(file).parent_path();
    for (const std::string& other : others) {
        if (other == source)
            continue;
        const fs::path beside = folder / fs::path(other).filename();
        std::error_code error;
        if (fs::is_regular_file(beside, error))
            add(other, beside.string(), false);
    }
    return wanted;
}

// This lets the caller tell whether an engine report belongs to a relink that is under way.
bool SourceRelinker::Awaits(std::string_view file) const {
    return std::any_of(candidates_.begin(), candidates_.end(), [&](const Candidate& c) {
        return c.file == file && c.state == Candidate::State::Awaited;
    });
}

std::optional<SourceRelinker::Outcome> SourceRelinker::Loaded(std::string_view file,
                                                              double seconds) {
    // Every awaited candidate for this file is updated, since one file can stand for several
    // sources. With 10.0 s needed, 9.99995 s is accepted and 9.9 s is refused.
    for (Candidate& c : candidates_) {
        if (c.file != file || c.state != Candidate::State::Awaited)
            continue;
        // A file cut shorter than what the clips play would leave them silent
        // part-way; a sample's worth of rounding is no shortfall.
        if (seconds + 1e-4 < c.needed) {
            c.state = Candidate::State::Refused;
            // Only the chosen candidate writes a message; a refused file found beside it simply
            // drops out.
            if (c.chosen)
                refusal_ = "'" + file_name(c.file) + "' holds " + seconds_text(seconds) +
                           " of audio, but the clips of '" + file_name(c.source) + "' need " +
                           seconds_text(c.needed) + ".";
            continue;
        }
        c.state = Candidate::State::Usable;
        c.seconds = seconds;
    }
    return FinishIfDone();
}

std::optional<SourceRelinker::Outcome> SourceRelinker::Failed(std::string_view file,
                                                              std::string_view reason) {
    for (Candidate& c : candidates_) {
        if (c.file != file || c.state != Candidate::State::Awaited)
            continue;
        c.state = Candidate::State::Refused;
        // A read failure refuses every candidate awaiting this file, as in Loaded; only the chosen
        // one keeps the reason.
        if (c.chosen)
            refusal_ = "'" + file_name(c.file) + "' cannot be read: " + std::string(reason);
    }
    return FinishIfDone();
}

std::optional<SourceRelinker::Outcome> SourceRelinker::FinishIfDone() {
    // Nothing is answered while any file is still awaited, or when nothing is pending, such as a
    // report that comes after Clear or after the outcome was already given.
    if (candidates_.empty() ||
        std::any_of(candidates_.begin(), candidates_.end(),
                    [](const Candidate& c) { return c.state == Candidate::State::Awaited; }))
        return std::nullopt;
    std::vector<const char*> from;
    std::vector<const char*> to;
    std::vector<double> durations;
    Outcome outcome;
    for (const Candidate& c : candidates_) {
        // A refused choice was a wrong guess: the files beside it are not trusted
        // either.
        if (c.state != Candidate::State::Usable || !refusal_.empty())
            continue;
        // These pointers stay valid because `candidates_` is not touched until after the relink
        // call.
        from.push_back(c.source.c_str());
        to.push_back(c.file.c_str());
        durations.push_back(c.seconds);
        if (std::find(outcome.files.begin(), outcome.files.end(), c.file) == outcome.files.end())
            outcome.files.push_back(c.file);
    }
    // Without a usable candidate no relink happens, so no clip changes and `clips` stays 0.
    if (!from.empty())
        outcome.clips = dovren_controller_relink_sources(&controller_, from.data(), to.data(),
                                                         durations.data(), from.size());
    // The refusal is moved out and then cleared, because a moved-from string is left in an
    // unspecified state. Clearing the candidates lets the next Locate start fresh.
    outcome.refusal = std::move(refusal_);
    refusal_.clear();
    candidates_.clear();
    return outcome;
}

}  // namespace quorvin::marnic
