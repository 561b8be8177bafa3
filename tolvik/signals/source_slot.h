/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include "buffer/chunked_lpcm_buffer.h"
#include "playback/region_envelope.h"

namespace tolvik {

// What one channel plays in the current sub-block; an empty buffer means silence.
struct SourceSlot {
    double start_delay = 0.0;  // seconds from the block start to the clip start
    Shared<ChunkedLpcmBuffer> buffer;
    double buffer_position = 0.0;  // seconds into the buffer of the first sample to play
    RegionEnvelopeInput envelope;
    // The gain of the clip the slot plays, carried from one sub-block to the next.
    GainRamp gain;

    void clear() noexcept { buffer.reset(); }
};

}  // namespace tolvik
