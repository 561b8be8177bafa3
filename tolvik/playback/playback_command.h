/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <functional>
#include <optional>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/shared.h"

namespace tolvik {

// One entry of a channel's command list: start a buffer at a timeline position, or
// stop what plays there. Times are seconds.
struct PlaybackCommand {
    enum class Kind { Start, StopPrevious };

    Kind kind = Kind::StopPrevious;
    double position = 0.0;
    // Start only:
    Shared<ChunkedLpcmBuffer> buffer;
    double buffer_position = 0.0;
    double fade_in = 0.0;
    double fade_out = 0.0;
    double gain = 1.0;  // the clip's gain as a factor, applied with the fades

    static PlaybackCommand start(double position, Shared<ChunkedLpcmBuffer> buffer,
                                 double buffer_position, double fade_in, double fade_out,
                                 double gain = 1.0) {
        return {Kind::Start, position, std::move(buffer), buffer_position, fade_in, fade_out, gain};
    }
    static PlaybackCommand stop_previous(double position) {
        return {Kind::StopPrevious, position, {}, 0.0, 0.0, 0.0, 1.0};
    }

    bool is_start() const noexcept { return kind == Kind::Start; }

    // Buffers compare by id, not by identity.
    bool operator==(const PlaybackCommand& other) const noexcept {
        if (kind != other.kind || position != other.position)
            return false;
        if (kind == Kind::StopPrevious)
            return true;
        const bool same_buffer =
            buffer && other.buffer ? buffer->id() == other.buffer->id() : !buffer && !other.buffer;
        return same_buffer && buffer_position == other.buffer_position &&
               fade_in == other.fade_in && fade_out == other.fade_out && gain == other.gain;
    }
};

using CommandRef = std::optional<std::reference_wrapper<const PlaybackCommand>>;

}  // namespace tolvik
