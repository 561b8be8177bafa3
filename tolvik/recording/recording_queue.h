/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "buffer/audio_frame.h"
#include "engine/spsc_ring.h"

namespace tolvik {

// Frames captured while recording, on their way from the audio thread to the
// encoding worker. Two counters keep the file in time with what was captured:
// `offered` counts every frame the audio thread captured, whether it fit or not,
// and is the position that marks where a take begins and ends; `dropped` counts the
// frames that did not fit because the worker fell a whole queue behind.
class RecordingQueue {
public:
    explicit RecordingQueue(std::size_t capacity) : frames_(capacity) {}

    // Audio thread: never blocks; what does not fit is counted, not kept.
    void push(std::span<const AudioFrame> frames) noexcept {
        std::size_t pushed = 0;
        while (pushed < frames.size() && frames_.push(frames[pushed]))
            ++pushed;
        if (pushed < frames.size())
            dropped_.fetch_add(frames.size() - pushed, std::memory_order_release);
        offered_.fetch_add(frames.size(), std::memory_order_release);
    }

    std::uint64_t offered() const noexcept { return offered_.load(std::memory_order_acquire); }

    // The worker.
    std::uint64_t dropped() const noexcept { return dropped_.load(std::memory_order_acquire); }
    std::size_t available() const noexcept { return frames_.read_available(); }
    bool pop(AudioFrame& frame) noexcept { return frames_.pop(frame); }
    std::size_t capacity() const noexcept { return frames_.capacity(); }

private:
    SpscRing<AudioFrame> frames_;
    std::atomic<std::uint64_t> offered_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tolvik
