/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>

#include "engine/spsc_ring.h"

namespace tolvik {

// Frames captured while recording, on their way from the audio thread to the
// encoding worker: every captured device input, interleaved, `width` samples a
// frame, so that each take picks its own inputs from the same frames. Two counters
// keep the files in time with what was captured: `offered` counts every frame the
// audio thread captured, whether it fit or not, and is the position that marks
// where a recording begins and ends; `dropped` counts the frames that did not fit
// because the worker fell a whole queue behind.
class RecordingQueue {
public:
    RecordingQueue(std::size_t capacity_frames, std::uint16_t width)
        : samples_(capacity_frames * (width == 0 ? 1 : width)), width_(width == 0 ? 1 : width) {}

    std::uint16_t width() const noexcept { return width_; }

    // Audio thread: never blocks; the frames that do not fit are counted, not kept.
    // `samples` holds whole frames.
    void push(std::span<const float> samples) noexcept {
        const std::size_t frames = samples.size() / width_;
        const std::size_t fit = std::min(frames, samples_.write_available() / width_);
        samples_.push_all(samples.data(), fit * width_);
        if (fit < frames)
            dropped_.fetch_add(frames - fit, std::memory_order_release);
        offered_.fetch_add(frames, std::memory_order_release);
    }

    std::uint64_t offered() const noexcept { return offered_.load(std::memory_order_acquire); }

    // The worker. Frames come out whole: the audio thread publishes a frame's
    // samples together.
    std::uint64_t dropped() const noexcept { return dropped_.load(std::memory_order_acquire); }
    std::size_t available() const noexcept { return samples_.read_available() / width_; }
    // Takes `frames` frames into `out` (frames * width samples); false when fewer are there.
    bool pop(float* out, std::size_t frames) noexcept {
        return samples_.pop_all(out, frames * width_);
    }
    std::size_t capacity() const noexcept { return samples_.capacity() / width_; }

private:
    SpscRing<float> samples_;
    std::atomic<std::uint64_t> offered_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::uint16_t width_;
};

}  // namespace tolvik
