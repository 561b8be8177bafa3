// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playback_sequence.h"

#include <algorithm>

namespace tolvik {

namespace {

// Neighbouring clips on a track must leave at least this gap (seconds).
constexpr double kClipGap = 0.001;

}  // namespace

// Finds the first command at or after `position` with lower_bound and pairs it with the one before
// it. With commands at 1, 2 and 3 s, position 2 gives (1, 2), position 0.5 gives (none, 1) and
// position 5 gives (3, none). The search runs before the empty check, which is harmless because
// begin equals end then.
std::pair<CommandRef, CommandRef> ChannelSequence::get_adjacent_commands(
    double position) const noexcept {
    const auto it =
        std::lower_bound(commands_.begin(), commands_.end(), position,
                         [](const PlaybackCommand& c, double x) { return c.position < x; });
    const auto index = static_cast<std::size_t>(it - commands_.begin());
    if (commands_.empty())
        return {std::nullopt, std::nullopt};
    if (index == commands_.size())
        return {std::cref(commands_.back()), std::nullopt};
    if (index == 0)
        return {std::nullopt, std::cref(commands_.front())};
    return {std::cref(commands_[index - 1]), std::cref(commands_[index])};
}

// upper_bound skips commands exactly at `position`: with commands at 1, 2 and 3 s, position 2
// gives 3.
CommandRef ChannelSequence::first_after(double position) const noexcept {
    const auto it =
        std::upper_bound(commands_.begin(), commands_.end(), position,
                         [](double x, const PlaybackCommand& c) { return x < c.position; });
    if (it == commands_.end())
        return std::nullopt;
    return std::cref(*it);
}

// Zero with no channels or only empty ones.
double PlaybackSequence::length() const noexcept {
    double length = 0.0;
    for (const ChannelSequence& channel : channels_)
        length = std::max(length, channel.length());
    return length;
}

// `channel` must be below the channel count, since operator[] is unchecked. The start and stop
// commands stay in ascending order only if clips arrive sorted and apart, as from_project ensures.
void PlaybackSequence::add_clip(std::size_t channel, SequenceClip clip) {
    // `start != end` also holds when either is NaN.
    if (clip.start != clip.end) {
        const double end = clip.end;
        channels_[channel].push(PlaybackCommand::start(clip.start, std::move(clip.buffer),
                                                       clip.buffer_position, clip.fade_in,
                                                       clip.fade_out, clip.gain));
        channels_[channel].push(PlaybackCommand::stop_previous(end));
    }
}

PlaybackSequence PlaybackSequence::from_project(ProjectSequence&& project) {
    std::vector<TrackSequence>& tracks = project.tracks_mut();
    PlaybackSequence sequence(tracks.size());
    for (std::size_t track = 0; track < tracks.size(); ++track) {
        std::vector<SequenceClip>& clips = tracks[track].clips_mut();
        // Stable, so clips with equal starts keep the order the caller gave.
        std::stable_sort(
            clips.begin(), clips.end(),
            [](const SequenceClip& a, const SequenceClip& b) { return a.start < b.start; });
        // Trims a clip so that it stops at least kClipGap before the next one starts. An end of
        // 2.0005 followed by a start of 2.0 becomes 1.999, so each stop command precedes the next
        // start.
        for (std::size_t k = 0; k + 1 < clips.size(); ++k) {
            if (clips[k + 1].start - clips[k].end < kClipGap)
                clips[k].end = clips[k + 1].start - kClipGap;
        }
        // Drops clips that the trim left empty or reversed; the negated test also drops NaN
        // bounds.
        std::erase_if(clips, [](const SequenceClip& clip) { return !(clip.start < clip.end); });
        for (SequenceClip& clip : clips)
            sequence.add_clip(track, std::move(clip));
    }
    return sequence;
}

}  // namespace tolvik
