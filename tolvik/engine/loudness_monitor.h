/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "engine/frame_block_ring.h"
#include "measure/live_loudness_meter.h"
#include "morvane/named_thread.h"

namespace tolvik {

// The rendered master on its way from the audio thread to the loudness worker,
// for one device context.
struct LoudnessFeed {
    LoudnessFeed(std::uint32_t sample_rate_, std::uint32_t buffer_size, std::uint16_t channels_);

    FrameBlockRing ring;
    // Pieces of the measurement `dropped_generation` that the ring had no room for;
    // written by the audio thread only.
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> dropped_generation{0};
    std::uint32_t sample_rate;
    std::uint16_t channels;
};

// Audio-thread side of a feed: pushes each rendered piece tagged with the
// measurement it belongs to. Never waits: a piece that finds the ring full is
// counted and left out.
class LoudnessFeedPeer {
public:
    LoudnessFeedPeer() noexcept = default;
    LoudnessFeedPeer(LoudnessFeed* feed, const std::atomic<std::uint64_t>* generation) noexcept
        : feed_(feed), generation_(generation) {}

    void push(std::span<const AudioFrame> piece) noexcept {
        if (feed_ == nullptr)
            return;
        const std::uint64_t generation = generation_->load(std::memory_order_acquire);
        if (feed_->ring.push(piece, generation))
            return;
        if (feed_->dropped_generation.load(std::memory_order_relaxed) != generation) {
            feed_->dropped.store(0, std::memory_order_relaxed);
            feed_->dropped_generation.store(generation, std::memory_order_release);
        }
        feed_->dropped.fetch_add(1, std::memory_order_relaxed);
    }

private:
    LoudnessFeed* feed_ = nullptr;
    const std::atomic<std::uint64_t>* generation_ = nullptr;
};

// The master's loudness while playing or recording, measured on a worker thread of
// its own from what the audio thread renders. The control thread starts a new
// measurement (each playback) and reads the latest figures; the audio thread only
// copies frames into a ring. The worker wakes every 20 ms, which a ring of half a
// second rides out many times over.
class LoudnessMonitor {
public:
    LoudnessMonitor();
    ~LoudnessMonitor();
    LoudnessMonitor(const LoudnessMonitor&) = delete;
    LoudnessMonitor& operator=(const LoudnessMonitor&) = delete;

    // Control thread: a feed for a new device context, which the worker measures
    // from now on; the audio thread context holds it while it renders.
    std::shared_ptr<LoudnessFeed> attach(std::uint32_t sample_rate, std::uint32_t buffer_size,
                                         std::uint16_t channels);
    LoudnessFeedPeer make_audio_peer(LoudnessFeed& feed) const noexcept {
        return {&feed, &generation_};
    }

    // Control thread: what was measured so far is forgotten, before anything of
    // the new measurement is rendered.
    void restart() noexcept { generation_.fetch_add(1, std::memory_order_acq_rel); }
    // Control thread: the figures of the current measurement; none yet right after
    // a restart.
    LoudnessReading reading() const;

    // Tests and benchmarks: measures whatever waits in the ring now, on the
    // calling thread instead of the worker's.
    void drain_now();

private:
    void run();
    void drain();

    std::atomic<std::uint64_t> generation_{1};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;                   // guarded by mutex_
    std::shared_ptr<LoudnessFeed> feed_;      // guarded by mutex_
    LoudnessReading published_;               // guarded by mutex_
    std::uint64_t published_generation_ = 0;  // guarded by mutex_

    // The worker's own (or drain_now's, under drain_mutex_).
    std::mutex drain_mutex_;
    std::shared_ptr<LoudnessFeed> measured_feed_;
    std::unique_ptr<LiveLoudnessMeter> meter_;
    std::uint64_t meter_generation_ = 0;

    morvane::NamedThread worker_;  // last: starts once everything above is made
};

}  // namespace tolvik
