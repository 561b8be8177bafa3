// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the MP3 reader: opening either fails with an error or
// gives a format whose frames can all be read, in chunks and after seeks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/mp3_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto reader =
            tolvik::Mp3Reader::open_memory(std::span<const unsigned char>(data, size));
        const std::size_t channels = reader->channel_count();
        if (channels == 0 || channels > 2 || reader->sample_rate() == 0)
            __builtin_trap();
        std::vector<float> out;
        const std::size_t step = 16384;
        for (std::size_t first = 0; first < reader->length() && first < 1u << 22; first += step) {
            out.assign(std::min(step, reader->length() - first) * channels, 0.0f);
            reader->read(first, out);
        }
        out.assign(3 * channels, 0.0f);
        reader->read(reader->length() / 3, out);
    } catch (const tolvik::DecodeError&) {
    }
    return 0;
}
