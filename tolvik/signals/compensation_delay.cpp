// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/compensation_delay.h"

#include <algorithm>
#include <bit>

namespace tolvik {

CompensationDelay::CompensationDelay()
    : ring_(std::bit_ceil(kMaxCompensationFrames + 1)),
      mask_(ring_.size() - 1),
      quiet_frames_(ring_.size()) {}

void CompensationDelay::set_delay(std::size_t frames) noexcept {
    frames = std::min(frames, kMaxCompensationFrames);
    if (frames == to_)
        return;
    if (fade_ == 0 && quiet_frames_ > std::max(to_, frames)) {
        // Only silence under both taps: nothing to glide across.
        from_ = to_ = frames;
        return;
    }
    // A change during a glide starts a new one from the tap being reached: the
    // step that leaves is smaller than the one a restart from the old tap would.
    from_ = to_;
    to_ = frames;
    fade_ = kCompensationFadeFrames;
}

void CompensationDelay::skip_silence(std::size_t frames) noexcept {
    // Once the whole line is silence, there is nothing left to overwrite.
    if (quiet_frames_ >= ring_.size())
        return;
    for (std::size_t i = 0; i < frames; ++i) {
        ring_[write_] = {};
        write_ = (write_ + 1) & mask_;
    }
    quiet_frames_ = std::min(quiet_frames_ + frames, ring_.size());
}

void CompensationDelay::process(std::span<AudioFrame> block, bool silent) noexcept {
    quiet_frames_ = silent ? std::min(quiet_frames_ + block.size(), ring_.size()) : 0;
    if (fade_ == 0 && to_ == 0) {
        // No delay: the block passes, and the ring keeps it for a delay that comes.
        for (const AudioFrame& frame : block) {
            ring_[write_] = frame;
            write_ = (write_ + 1) & mask_;
        }
        return;
    }
    for (AudioFrame& frame : block) {
        ring_[write_] = frame;
        const AudioFrame reached = ring_[(write_ - to_) & mask_];
        if (fade_ > 0) {
            const AudioFrame left = ring_[(write_ - from_) & mask_];
            const float t =
                1.0f - static_cast<float>(fade_) / static_cast<float>(kCompensationFadeFrames + 1);
            frame = {left.l + (reached.l - left.l) * t, left.r + (reached.r - left.r) * t};
            if (--fade_ == 0)
                from_ = to_;
        } else {
            frame = reached;
        }
        write_ = (write_ + 1) & mask_;
    }
}

}  // namespace tolvik
