/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>

namespace tolvik {

// How long a clip's gain takes to reach a new value while the clip plays: long
// enough that the change is no click, short enough to sound immediate.
inline constexpr double kClipGainRampSeconds = 0.010;

// A clip's gain factor on its way to the newest value asked for. It moves in a
// straight line over a given number of frames, so that a change while playing is
// a short slope rather than a step in the signal. Audio thread only; it holds no
// resources.
class GainRamp {
public:
    // Takes `factor` at once: a clip that starts has no earlier gain to move from.
    void jump_to(double factor) noexcept {
        value_ = factor;
        target_ = factor;
        remaining_ = 0;
    }

    // Moves from where the ramp is now to `factor` in `frames` frames. Asking again
    // for the target it already heads for leaves the ramp as it is.
    void head_for(double factor, std::size_t frames) noexcept {
        if (factor == target_)
            return;
        target_ = factor;
        remaining_ = frames;
        if (frames == 0)
            value_ = factor;
    }

    // The factor `frame` frames from now.
    double at(std::size_t frame) const noexcept {
        if (frame >= remaining_)
            return target_;
        return value_ +
               (target_ - value_) * (static_cast<double>(frame) / static_cast<double>(remaining_));
    }

    void advance(std::size_t frames) noexcept {
        value_ = at(frames);
        remaining_ = frames >= remaining_ ? 0 : remaining_ - frames;
    }

    double target() const noexcept { return target_; }

private:
    double value_ = 1.0;
    double target_ = 1.0;
    std::size_t remaining_ = 0;
};

}  // namespace tolvik
