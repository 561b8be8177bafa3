/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/spsc_ring.h"

namespace tolvik {

// A run of rendered master samples (left channel) on its way to the control thread.
struct CacheBlock {
    explicit CacheBlock(std::size_t capacity) { samples.reserve(capacity); }
    std::vector<float> samples;
    bool has_data = false;
    std::size_t position = 0;  // frames
    std::uint64_t generation = 0;
};

using CacheBlockRing = SpscRing<Shared<CacheBlock>>;

// Counts engine resets. A block carries the count read before it was rendered, so
// a block of the previous project that arrives after a reset is recognised and
// dropped instead of being written into the new, empty cache.
struct CacheGeneration {
    std::atomic<std::uint64_t> value{0};
};

// Audio-thread side: fills free blocks with what was played and hands them back.
class MasterCacheAudioPeer {
public:
    MasterCacheAudioPeer(Shared<CacheBlockRing> free_blocks, Shared<CacheBlockRing> filled_blocks,
                         Shared<CacheGeneration> generation) noexcept
        : free_(std::move(free_blocks)),
          filled_(std::move(filled_blocks)),
          generation_(std::move(generation)) {}

    // Read before the piece is rendered (before the playing flag is looked at).
    std::uint64_t generation() const noexcept {
        return generation_->value.load(std::memory_order_acquire);
    }
    void push(std::span<const AudioFrame> piece, std::size_t position,
              std::uint64_t generation) noexcept;

private:
    Shared<CacheBlockRing> free_;
    Shared<CacheBlockRing> filled_;
    Shared<CacheGeneration> generation_;
};

// Control-thread side of the master output cache: the buffer "cache:///master"
// and the two block rings.
class MasterOutputCache {
public:
    MasterOutputCache(Collector& collector, std::uint32_t sample_rate, std::uint32_t buffer_size,
                      std::size_t initial_length);

    MasterCacheAudioPeer make_audio_peer() const noexcept { return {free_, filled_, generation_}; }
    // Writes every filled block into the buffer; true when a chunk changed.
    bool drain();
    // A new empty buffer (after an engine reset, once playback was stopped): blocks
    // rendered before it are discarded, also those still on their way.
    void reset_buffer();
    const Shared<ChunkedLpcmBuffer>& buffer() const noexcept { return buffer_; }

private:
    void refill();

    Collector& collector_;
    std::uint32_t sample_rate_;
    std::uint32_t buffer_size_;
    Shared<ChunkedLpcmBuffer> buffer_;
    Shared<CacheBlockRing> free_;
    Shared<CacheBlockRing> filled_;
    Shared<CacheGeneration> generation_;
};

}  // namespace tolvik
