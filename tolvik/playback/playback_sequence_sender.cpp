#include "playback/playback_sequence_sender.h"

#include <cstdio>

namespace tolvik {

bool PlaybackSequenceSender::try_push(Shared<PlaybackSequence>& sequence) {
    Shared<PlaybackSequence> copy = sequence;
    if (!queue_->push(std::move(copy))) return false;
    last_sent_ = std::move(sequence);
    pending_.reset();
    return true;
}

void PlaybackSequenceSender::send(Shared<PlaybackSequence> sequence) {
    if (try_push(sequence)) return;
    std::fputs("[DEBUG] failed to update playback sequence, the ringbuffer was full\n", stdout);
    std::fflush(stdout);
    pending_ = std::move(sequence);
}

void PlaybackSequenceSender::retry_pending() {
    if (pending_) {
        Shared<PlaybackSequence> sequence = pending_;
        try_push(sequence);
    }
}

}  // namespace tolvik
