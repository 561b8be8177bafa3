/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "buffer/chunked_lpcm_buffer.h"

namespace tolvik {

// Copies frames [from, from + out.size()) of one channel (the last channel the
// chunk has, when it has fewer) for measuring off the audio thread; cells without
// data give silence and clear `complete`.
void read_frames(const ChunkedLpcmBuffer& buffer, std::uint16_t channel, std::size_t from,
                 std::span<float> out, bool& complete);

}  // namespace tolvik
