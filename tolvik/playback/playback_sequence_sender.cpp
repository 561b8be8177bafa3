// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playback_sequence_sender.h"

#include "morvane/log_line.h"

namespace tolvik {

// Pushes a copy so that the caller's handle survives a full queue. Only a successful push records
// it as last sent and clears any pending sequence.
bool PlaybackSequenceSender::try_push(Shared<PlaybackSequence>& sequence) {
    Shared<PlaybackSequence> copy = sequence;
    if (!queue_->push(std::move(copy)))
        return false;
    last_sent_ = std::move(sequence);
    pending_.reset();
    return true;
}

void PlaybackSequenceSender::send(Shared<PlaybackSequence> sequence) {
    if (try_push(sequence))
        return;
    morvane::log_line("[DEBUG] failed to update playback sequence, the ringbuffer was full");
    pending_ = std::move(sequence);
}

// A failed retry leaves pending_ as it is, to be tried again on the next update.
void PlaybackSequenceSender::retry_pending() {
    if (pending_) {
        Shared<PlaybackSequence> sequence = pending_;
        try_push(sequence);
    }
}

}  // namespace tolvik
