/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <span>

#include "buffer/chunked_lpcm_buffer.h"
#include "measure/region_loudness.h"

namespace tolvik {

// The power of frames [first, end) of `buffer` in consecutive windows of
// `window_seconds`: power[k] is the mean square of window k's samples, the
// channels averaged, over the window's whole length (a window the region ends
// inside counts the rest as silence; windows after the end are 0). Window k
// begins round(k * window_seconds * rate) frames into the region, so the windows
// keep to the clock over hours whatever the rate. Reads the buffer as any reader
// does, off the audio thread. False when `progress` stopped it; `complete` is
// cleared when part of the region was not loaded yet and counted as silence.
bool measure_window_power(const ChunkedLpcmBuffer& buffer, std::size_t first, std::size_t end,
                          double window_seconds, std::span<float> power, bool& complete,
                          const MeasureProgress& progress = {});

}  // namespace tolvik
