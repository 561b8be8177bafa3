// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/master_output_cache.h"

#include <cmath>
#include <set>

namespace tolvik {

namespace {

// This gives two seconds of blocks, rounded up: 48000 at a buffer of 512 gives 94 blocks, so 188.
// The buffer size must be nonzero for the division.
std::size_t ring_capacity(std::uint32_t sample_rate, std::uint32_t buffer_size) {
    const std::uint64_t blocks = (std::uint64_t{sample_rate} + buffer_size - 1) / buffer_size;
    return static_cast<std::size_t>(2 * blocks);
}

}  // namespace

// The block comes preallocated from `free_`. When `free_` is empty the piece is simply dropped.
void MasterCacheAudioPeer::push(std::span<const AudioFrame> piece, std::size_t position,
                                std::uint64_t generation) noexcept {
    Shared<CacheBlock> block;
    if (!free_->pop(block))
        return;
    // A block that is shared or too small never goes back to `free_`; the piece is dropped.
    if (block.use_count() != 1 || piece.size() > block->samples.capacity())
        return;                           // retired, not freed
    block->samples.resize(piece.size());  // within capacity: no allocation
    for (std::size_t i = 0; i < piece.size(); ++i)
        block->samples[i] = piece[i].l;
    block->has_data = true;
    block->position = position;
    block->generation = generation;
    filled_->push(std::move(block));
}

MasterOutputCache::MasterOutputCache(Collector& collector, std::uint32_t sample_rate,
                                     std::uint32_t buffer_size, std::size_t initial_length)
    : collector_(collector),
      sample_rate_(sample_rate),
      buffer_size_(buffer_size),
      buffer_(make_shared_object<ChunkedLpcmBuffer>(collector, collector,
                                                    AudioBufferId(std::string(kMasterCacheId)), 1,
                                                    sample_rate, initial_length)),
      free_(make_shared_object<CacheBlockRing>(collector, ring_capacity(sample_rate, buffer_size))),
      filled_(
          make_shared_object<CacheBlockRing>(collector, ring_capacity(sample_rate, buffer_size))),
      generation_(make_shared_object<CacheGeneration>(collector)) {
    // `free_` is filled to capacity before any audio push can happen.
    refill();
}

// New blocks, each sized to the buffer, are made here on the calling thread, replacing those the
// audio side took.
void MasterOutputCache::refill() {
    while (free_->write_available() > 0)
        free_->push(make_shared_object<CacheBlock>(collector_, buffer_size_));
}

bool MasterOutputCache::drain() {
    // The set collects each touched chunk once, so its decimated data is regenerated once however
    // many blocks fell into it.
    std::set<std::size_t> touched;
    Shared<CacheBlock> block;
    const std::uint64_t generation = generation_->value.load(std::memory_order_relaxed);
    while (filled_->pop(block)) {
        // Empty blocks and blocks from an earlier generation are skipped. They are not returned to
        // `free_`; `refill` makes fresh ones instead.
        if (!block->has_data || block->generation != generation)
            continue;
        for (const std::size_t index : buffer_->fill_channel(0, block->position, block->samples))
            touched.insert(index);
    }
    for (const std::size_t index : touched)
        buffer_->generate_decimated_data(index);
    refill();
    // True when any chunk of the buffer changed.
    return !touched.empty();
}

void MasterOutputCache::reset_buffer() {
    // Playing was switched off before this store: a piece that reads the new count
    // also sees playback stopped and pushes nothing.
    generation_->value.fetch_add(1, std::memory_order_release);
    // Every queued block is dropped so that none of them lands in the new buffer, which starts at
    // length 0.
    Shared<CacheBlock> stale;
    while (filled_->pop(stale)) {
    }
    refill();
    buffer_ = make_shared_object<ChunkedLpcmBuffer>(
        collector_, collector_, AudioBufferId(std::string(kMasterCacheId)), 1, sample_rate_, 0);
}

}  // namespace tolvik
