/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"

namespace tolvik {

// What a region of a source holds, measured as it plays: the left channel and
// the right (a mono source is measured as its one channel, as an export measures
// a mono file).
struct RegionLoudness {
    // Gated integrated loudness (ITU-R BS.1770); minus infinity when no 400 ms
    // block rose above the absolute gate of -70 LUFS.
    double integrated_lufs = 0.0;
    // The largest sample magnitude (1 is full scale); 0 for digital silence.
    float sample_peak = 0.0f;
    // False when part of the region was not loaded yet and counted as silence.
    bool complete = true;
    // The mean squares of the 400 ms blocks above the absolute gate: the regions
    // of one programme (the pieces of one take) are gated together from these.
    std::vector<double> blocks;
};

// Told the fraction done (0...1) now and then; answers false to stop.
using MeasureProgress = std::function<bool(double)>;

// Measures frames [first, end) of `buffer` (an end beyond its length stops at its
// length). Reads the buffer's cells as any reader does, so it runs on a thread of
// its own while the engine plays. Nothing when `progress` stopped it.
//
// The integrated loudness is the one libebur128 gives; the weighting filter runs
// here over 16 stretches of the region at once, a block of 100 ms ahead of each
// stretch letting its filter settle: libebur128 filters one sample after another
// and takes about ten times as long, too long to level an hour of clips.
std::optional<RegionLoudness> measure_region_loudness(const ChunkedLpcmBuffer& buffer,
                                                      std::size_t first, std::size_t end,
                                                      const MeasureProgress& progress = {});

// Frames [first, end) of a buffer.
struct BufferRegion {
    const ChunkedLpcmBuffer* buffer = nullptr;
    std::size_t first = 0;
    std::size_t end = 0;
};

// Several regions measured as one programme, as a listener hears the pieces of
// one take one after the other: every region's blocks gated together, the
// largest peak of all. Progress runs over all their frames.
std::optional<RegionLoudness> measure_regions_loudness(std::span<const BufferRegion> regions,
                                                       const MeasureProgress& progress = {});

// The gated integrated loudness (ITU-R BS.1770) of blocks that passed the
// absolute gate: a relative gate 10 LU under their loudness; minus infinity for
// none.
double gated_loudness_of_blocks(std::span<const double> blocks);

}  // namespace tolvik
