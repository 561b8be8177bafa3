/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "buffer/audio_frame.h"

namespace tolvik {

// Single-producer single-consumer ring of blocks of frames, each tagged with a
// number. Every block is allocated by the constructor and written in place, so
// pushing copies frames and never allocates, frees or waits: safe on the audio
// thread. The consumer reads a block where it lies and then frees its slot.
class FrameBlockRing {
public:
    FrameBlockRing(std::size_t block_count, std::size_t block_frames)
        : blocks_(block_count + 1, Block{std::vector<AudioFrame>(block_frames), 0, 0}) {}
    FrameBlockRing(const FrameBlockRing&) = delete;
    FrameBlockRing& operator=(const FrameBlockRing&) = delete;

    std::size_t capacity() const noexcept { return blocks_.size() - 1; }
    std::size_t block_frames() const noexcept { return blocks_.front().frames.size(); }

    // Producer side. False, with nothing written, when the ring is full; frames
    // beyond the block size are left out.
    bool push(std::span<const AudioFrame> frames, std::uint64_t tag) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = advance(tail);
        if (next == head_.load(std::memory_order_acquire))
            return false;
        Block& block = blocks_[tail];
        block.count = std::min(frames.size(), block.frames.size());
        std::copy_n(frames.begin(), block.count, block.frames.begin());
        block.tag = tag;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side: hands the oldest block to `visit(frames, tag)` and frees its
    // slot; false when the ring is empty.
    template <class Visit>
    bool pop(Visit&& visit) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        const Block& block = blocks_[head];
        visit(std::span<const AudioFrame>(block.frames.data(), block.count), block.tag);
        head_.store(advance(head), std::memory_order_release);
        return true;
    }

private:
    struct Block {
        std::vector<AudioFrame> frames;
        std::size_t count;
        std::uint64_t tag;
    };

    std::size_t advance(std::size_t index) const noexcept {
        return index + 1 == blocks_.size() ? 0 : index + 1;
    }

    std::vector<Block> blocks_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace tolvik
