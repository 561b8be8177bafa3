/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "buffer/audio_frame.h"

namespace tolvik {

// The longest latency the mix makes up for, in frames (about a third of a second
// at 48 kHz): beyond it a strip is delayed by this much only.
inline constexpr std::size_t kMaxCompensationFrames = 16383;
// A change of delay glides from the old tap to the new one over this many frames,
// so that a strip never jumps (and clicks) when an effect comes or goes.
inline constexpr std::size_t kCompensationFadeFrames = 256;

// Delays one strip so that it reaches the master in line with the strip whose
// effects delay it the most. All storage is allocated on construction; the audio
// thread only moves taps.
class CompensationDelay {
public:
    CompensationDelay();

    // Audio thread, before a block: the delay to head for.
    void set_delay(std::size_t frames) noexcept;
    std::size_t delay() const noexcept { return to_; }
    // No sound left on its way out and no glide under way: a silent strip need
    // not run through it, only tell it of the silence.
    bool idle() const noexcept { return fade_ == 0 && (to_ == 0 || quiet_frames_ > to_); }

    // Delays the block in place; `silent` says it holds zeros only.
    void process(std::span<AudioFrame> block, bool silent) noexcept;
    // Silence that was not run through: it still takes its place in the line, so
    // that a delay set later reads what was really played then.
    void skip_silence(std::size_t frames) noexcept;

private:
    std::vector<AudioFrame> ring_;
    std::size_t mask_;
    std::size_t write_ = 0;
    std::size_t from_ = 0;  // the tap being left, while gliding
    std::size_t to_ = 0;    // the tap being reached (the delay once still)
    std::size_t fade_ = 0;  // frames of the glide still to go
    std::size_t quiet_frames_ = 0;
};

}  // namespace tolvik
