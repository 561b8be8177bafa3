/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "playback/playback_command.h"
#include "playback/project_sequence.h"

namespace tolvik {

// The commands of one channel in ascending position order.
class ChannelSequence {
public:
    std::span<const PlaybackCommand> get_all_commands() const noexcept { return commands_; }
    double length() const noexcept { return commands_.empty() ? 0.0 : commands_.back().position; }
    // The last command before `position` and the first one at or after it.
    std::pair<CommandRef, CommandRef> get_adjacent_commands(double position) const noexcept;
    // The first command after `position`.
    CommandRef first_after(double position) const noexcept;

    void push(PlaybackCommand command) { commands_.push_back(std::move(command)); }

private:
    std::vector<PlaybackCommand> commands_;
};

// Per channel (track) the commands the audio thread follows.
class PlaybackSequence {
public:
    explicit PlaybackSequence(std::size_t channel_count = 0) : channels_(channel_count) {}
    // Sorts each track's clips, keeps 1 ms between neighbours and drops empty clips.
    static PlaybackSequence from_project(ProjectSequence&& project);

    std::size_t number_of_channels() const noexcept { return channels_.size(); }
    const ChannelSequence& sequence_for_channel(std::size_t index) const noexcept {
        return channels_[index];
    }
    // The position of the last command over all channels.
    double length() const noexcept;
    void add_clip(std::size_t channel, SequenceClip clip);

private:
    std::vector<ChannelSequence> channels_;
};

}  // namespace tolvik
