/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// Long sources for the session's benchmarks, held in the engine as an import
// would hold them, without reading gigabytes of files.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capi/handles.h"

namespace morvane::bench {

inline constexpr std::uint32_t kRate = 44100;
// Each source cycles through this many chunks of its own (16 MB a channel): more
// than the caches hold, so the audio streams from memory as a show's would.
inline constexpr std::size_t kDistinctChunks = 256;

// `seconds` of noise whose level comes and goes slowly, as floats or as the
// 16-bit integers of a 16-bit import.
inline tolvik::Shared<tolvik::ChunkedLpcmBuffer> make_source(tolvik::Collector& collector,
                                                             const std::string& id,
                                                             std::uint16_t channels, double seconds,
                                                             unsigned seed, bool sixteen_bit) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    auto buffer = tolvik::make_shared_object<tolvik::ChunkedLpcmBuffer>(
        collector, collector, tolvik::AudioBufferId(id), channels, kRate, frames);
    std::vector<tolvik::Shared<tolvik::LpcmDataChunk>> chunks;
    unsigned state = seed;
    for (std::size_t c = 0; c < kDistinctChunks; ++c) {
        std::vector<std::vector<float>> data(channels, std::vector<float>(tolvik::kChunkFrames));
        for (auto& channel : data) {
            for (std::size_t i = 0; i < channel.size(); ++i) {
                state = state * 1664525u + 1013904223u;
                const float envelope = 0.2f * std::abs(std::sin(0.0001f * static_cast<float>(i)));
                channel[i] = envelope * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
            }
        }
        if (sixteen_bit) {
            std::vector<std::vector<std::int16_t>> narrow;
            for (const auto& channel : data) {
                auto& target = narrow.emplace_back(channel.size());
                for (std::size_t i = 0; i < channel.size(); ++i)
                    target[i] = static_cast<std::int16_t>(std::lround(channel[i] * 32767.0f));
            }
            chunks.push_back(
                tolvik::make_shared_object<tolvik::LpcmDataChunk>(collector, std::move(narrow)));
        } else {
            chunks.push_back(
                tolvik::make_shared_object<tolvik::LpcmDataChunk>(collector, std::move(data)));
        }
    }
    for (std::size_t cell = 0; cell < buffer->number_of_chunks(); ++cell)
        buffer->set(cell, chunks[cell % chunks.size()]);
    return buffer;
}

}  // namespace morvane::bench
