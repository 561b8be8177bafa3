/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DovrenController;

namespace quorvin::marnic {

// Puts audio files that moved back under the clips that play them. The user picks
// a file for one missing source; the other missing sources whose files lie beside
// it (same name, new folder) come along. A file is used only once the engine has
// read its length and it holds all the audio its clips play; then every relink
// found is one undo step, or none when the chosen file was refused. No Qt: the
// engine's reports are handed in.
class SourceRelinker {
public:
    struct Outcome {
        std::vector<std::string> files;  // now played, one per relinked source
        std::size_t clips = 0;
        // What kept the chosen file out (too short, unreadable); empty when used.
        std::string refusal;
    };

    explicit SourceRelinker(DovrenController& controller) : controller_(controller) {}

    // `file` is to replace `source`; `others` are the other sources that are missing.
    // Answers the files whose lengths are needed: each must be loaded by the engine.
    std::vector<std::string> Locate(const std::string& source, const std::string& file,
                                    std::span<const std::string> others);
    bool Awaits(std::string_view file) const;
    // The engine loaded `file`, `seconds` long, or could not read it. Each answers
    // the outcome once nothing is awaited any more.
    std::optional<Outcome> Loaded(std::string_view file, double seconds);
    std::optional<Outcome> Failed(std::string_view file, std::string_view reason);
    // A project opened or reset: what was awaited no longer matters.
    void Clear() { candidates_.clear(); }

private:
    struct Candidate {
        std::string source;
        std::string file;
        double needed = 0.0;
        bool chosen = false;
        enum class State { Awaited, Usable, Refused } state = State::Awaited;
        double seconds = 0.0;
    };
    std::optional<Outcome> FinishIfDone();

    DovrenController& controller_;
    std::vector<Candidate> candidates_;
    std::string refusal_;
};

}  // namespace quorvin::marnic
