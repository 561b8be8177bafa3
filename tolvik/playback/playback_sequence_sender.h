/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>

#include "engine/audio_renderer_context.h"

namespace tolvik {

// Control side of the playback-sequence queue. A sequence that does not fit waits
// as pending (only the newest) and is pushed again on every engine update.
class PlaybackSequenceSender {
public:
    static constexpr std::size_t kQueueCapacity = 8;

    explicit PlaybackSequenceSender(Collector& collector)
        : queue_(make_shared_object<SequenceQueue>(collector, kQueueCapacity)) {}

    const Shared<SequenceQueue>& queue() const noexcept { return queue_; }
    void send(Shared<PlaybackSequence> sequence);
    void retry_pending();

    const Shared<PlaybackSequence>& last_sent() const noexcept { return last_sent_; }
    bool has_pending() const noexcept { return static_cast<bool>(pending_); }
    // A device restart keeps what was waiting and what was sent last.
    void carry_over_from(PlaybackSequenceSender& previous) {
        pending_ = std::move(previous.pending_);
        last_sent_ = std::move(previous.last_sent_);
    }

private:
    bool try_push(Shared<PlaybackSequence>& sequence);

    Shared<SequenceQueue> queue_;
    Shared<PlaybackSequence> pending_;
    Shared<PlaybackSequence> last_sent_;
};

}  // namespace tolvik
