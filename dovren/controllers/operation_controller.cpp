// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/operation_controller.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace dovren {

namespace {

// The replaced values are restored in reverse order, so that a list that sets the
// same field twice still comes back to the value before the first change.
template <class State>
std::vector<State> reversed(std::vector<State> states) {
    // For example, if a list sets x to 5 and then to 7, starting from 3, the replaced values come
    // back as [3,5]. Reversed they are [5,3], and applying them in that order ends at 3.
    std::reverse(states.begin(), states.end());
    return states;
}

}  // namespace

OperationController::OperationController(DataSource data_source)
    : data_source_(std::move(data_source)) {}

// A Nop inverse, which comes from an edit that changed nothing, a NonRecord, or a part of an open
// continuation, leaves both histories untouched. Any other inverse is recorded, and the redo
// history is cleared because its steps assume the state before this edit.
void OperationController::execute(Operation op) {
    Operation inverse = apply(std::move(op));
    if (inverse.is_nop()) {
        return;
    }
    undo_history_.push_back(std::move(inverse));
    redo_history_.clear();
}

// The step is popped before it is applied. If applying it answers Nop, the step leaves both
// histories at once.
void OperationController::undo() {
    if (undo_history_.empty()) {
        return;
    }
    Operation step = std::move(undo_history_.back());
    undo_history_.pop_back();
    Operation inverse = apply(std::move(step));
    if (!inverse.is_nop()) {
        redo_history_.push_back(std::move(inverse));
    }
}

// Mirrors undo(): the inverse of the redone step goes back onto the undo history.
void OperationController::redo() {
    if (redo_history_.empty()) {
        return;
    }
    Operation step = std::move(redo_history_.back());
    redo_history_.pop_back();
    Operation inverse = apply(std::move(step));
    if (!inverse.is_nop()) {
        undo_history_.push_back(std::move(inverse));
    }
}

namespace {

// Only ClipAdd carries a clip to bring back. Batch, NonRecord and Continue are searched
// recursively, and every other kind adds nothing.
void add_sources(const Operation& op, std::vector<std::string_view>& sources) {
    std::visit(
        [&sources](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, op::ClipAdd>) {
                sources.push_back(o.clip.source_audio_id());
            } else if constexpr (std::is_same_v<T, op::Batch>) {
                for (const Operation& member : o.ops)
                    add_sources(member, sources);
            } else if constexpr (std::is_same_v<T, op::NonRecord> ||
                                 std::is_same_v<T, op::Continue>) {
                if (o.op)
                    add_sources(*o.op, sources);
            }
        },
        op.value);
}

}  // namespace

// Gathers sources from both histories and from the open continuations, then sorts them and removes
// duplicates, so each source appears once.
std::vector<std::string_view> OperationController::audio_sources_in_history() const {
    std::vector<std::string_view> sources;
    for (const auto* history : {&undo_history_, &redo_history_}) {
        for (const Operation& op : *history)
            add_sources(op, sources);
    }
    for (const auto& [key, ops] : continuations_) {
        for (const Operation& op : ops)
            add_sources(op, sources);
    }
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    return sources;
}

// Reads the flag and clears it, so only the first call after a change answers true.
bool OperationController::has_track_sequence_updated() {
    return std::exchange(track_sequence_flag_, false);
}

// Open continuations are dropped along with the histories, so no unfinished edit carries over to
// the new data source. The flag is set so that the next check reports a changed sequence.
void OperationController::reset(DataSource data_source) {
    undo_history_.clear();
    redo_history_.clear();
    continuations_.clear();
    track_sequence_flag_ = true;
    data_source_ = std::move(data_source);
    ++change_count_;
}

// Every apply counts as a change, including one that answers Nop. Each member of a Batch counts
// again through its own apply.
Operation OperationController::apply(Operation op) {
    ++change_count_;
    return std::visit([this](auto&& o) -> Operation { return apply_one(std::move(o)); },
                      std::move(op.value));
}

// The id is read before the clip is moved into the data source, because the inverse needs it.
Operation OperationController::apply_one(op::ClipAdd&& o) {
    track_sequence_flag_ = true;
    const ClipId id = o.clip.id();
    data_source_.add_clip(std::move(o.clip));
    return op::ClipDelete{id};
}

// update_clip answers the values it replaced. An empty answer means nothing changed, so there is
// nothing to undo.
Operation OperationController::apply_one(op::ClipUpdate&& o) {
    track_sequence_flag_ = true;
    auto replaced = data_source_.update_clip(o.id, std::move(o.states));
    if (replaced.empty()) {
        return op::Nop{};
    }
    return op::ClipUpdate{o.id, reversed(std::move(replaced))};
}

Operation OperationController::apply_one(op::ClipDelete&& o) {
    track_sequence_flag_ = true;
    auto removed = data_source_.delete_clip(o.id);
    if (!removed) {
        return op::Nop{};
    }
    return op::ClipAdd{std::move(*removed)};
}

// Cuts this clip's track region out of every other clip on its track that the region overlaps. All
// the cuts form one batch, so a single undo restores them together. With no overlapping clip the
// batch is empty and answers Nop.
Operation OperationController::apply_one(op::ClipConsolidate&& o) {
    track_sequence_flag_ = true;
    auto found = data_source_.get_clip(o.id);
    if (!found) {
        return op::Nop{};
    }
    const AudioRegion covered = found->get().track_region();
    std::vector<Operation> cuts;
    for (const Clip& other :
         data_source_.filter_clips_by_region(found->get().track_id(), covered)) {
        if (other.id() != o.id) {
            cuts.emplace_back(op::ClipCut{other.id(), covered});
        }
    }
    return apply_one(op::Batch{std::move(cuts)});
}

// has_left means part of the clip lies before the cut and has_right means part lies after it; a
// negative coordinate counts as no part. For a clip at 10..20, a cut of 12..15 splits it, a cut of
// 5..25 deletes it, and a cut of 5..15 trims its start.
Operation OperationController::apply_one(op::ClipCut&& o) {
    track_sequence_flag_ = true;
    auto found = data_source_.get_clip(o.id);
    if (!found) {
        return op::Nop{};
    }
    const Clip& clip = found->get();
    const AudioRegion& region = o.region;
    const AudioRegion t = clip.track_region();
    const AudioRegion s = clip.source_region();
    const bool has_left =
        t.from_sec >= 0 && region.from_sec >= 0 && region.from_sec - t.from_sec > 0;
    const bool has_right = region.to_sec >= 0 && t.to_sec >= 0 && t.to_sec - region.to_sec > 0;

    if (!has_left && !has_right) {
        return apply_one(op::ClipDelete{o.id});
    }
    // The edges the cut makes get the short fade a split gives; an outer fade
    // stays, within what is left of its piece.
    const auto outer_fade = [](double fade, double from, double to) {
        // The fade is capped at the piece's length minus default_fade_duration, and at 0 when the
        // piece is shorter than that.
        return std::min(fade, std::max(0.0, to - from - default_fade_duration));
    };
    if (has_left && has_right) {
        // For track 10..20, source 0..10 and a cut of 12..15, the right piece gets track 15..20
        // and source 5..10. It takes a new id and copies the gain.
        Clip right(data_source_.get_next_clip_id(), clip.track_id(),
                   std::string(clip.source_audio_id()), clip.source_audio_duration(),
                   AudioRegion{s.from_sec + region.to_sec - t.from_sec, s.to_sec},
                   AudioRegion{region.to_sec, t.to_sec}, default_fade_duration,
                   outer_fade(clip.fade_out_duration(), region.to_sec, t.to_sec));
        right.set_gain_db(clip.gain_db());
        std::vector<Operation> ops;
        // For the same example, the left piece is updated to track 10..12 and source 0..2. The
        // batch's inverse first deletes the right piece and then restores the left one.
        ops.emplace_back(op::ClipUpdate{
            o.id,
            {clip_state::TrackRegion{{t.from_sec, region.from_sec}},
             clip_state::SourceRegion{{s.from_sec, s.to_sec + region.from_sec - t.to_sec}},
             clip_state::FadeInDuration{
                 outer_fade(clip.fade_in_duration(), t.from_sec, region.from_sec)},
             clip_state::FadeOutDuration{default_fade_duration}}});
        ops.emplace_back(op::ClipAdd{std::move(right)});
        return apply_one(op::Batch{std::move(ops)});
    }
    // For a cut of 5..15 on track 10..20, only the right side remains: kept is 15..20 and the
    // source start moves forward by 5.
    const AudioRegion kept =
        has_left ? AudioRegion{t.from_sec, region.from_sec} : AudioRegion{region.to_sec, t.to_sec};
    const AudioRegion source{s.from_sec + (kept.from_sec - t.from_sec),
                             s.to_sec + (kept.to_sec - t.to_sec)};
    std::vector<ClipState> states{clip_state::TrackRegion{kept}, clip_state::SourceRegion{source}};
    if (has_left) {
        states.emplace_back(clip_state::FadeOutDuration{default_fade_duration});
        states.emplace_back(clip_state::FadeInDuration{
            outer_fade(clip.fade_in_duration(), kept.from_sec, kept.to_sec)});
    } else {
        states.emplace_back(clip_state::FadeInDuration{default_fade_duration});
        states.emplace_back(clip_state::FadeOutDuration{
            outer_fade(clip.fade_out_duration(), kept.from_sec, kept.to_sec)});
    }
    return apply_one(op::ClipUpdate{o.id, std::move(states)});
}

// move_clip answers the previous track, and the inverse moves the clip back to it.
Operation OperationController::apply_one(op::ClipMove&& o) {
    track_sequence_flag_ = true;
    auto previous = data_source_.move_clip(o.id, o.track_id);
    if (!previous) {
        return op::Nop{};
    }
    return op::ClipMove{o.id, *previous};
}

// Chapter edits leave the track sequence flag alone.
Operation OperationController::apply_one(op::ChapterAdd&& o) {
    const ChapterId id = o.chapter.id();
    data_source_.add_chapter(std::move(o.chapter));
    return op::ChapterDelete{id};
}

Operation OperationController::apply_one(op::ChapterUpdate&& o) {
    auto replaced = data_source_.update_chapter(o.id, std::move(o.states));
    if (replaced.empty()) {
        return op::Nop{};
    }
    return op::ChapterUpdate{o.id, reversed(std::move(replaced))};
}

Operation OperationController::apply_one(op::ChapterDelete&& o) {
    auto removed = data_source_.delete_chapter(o.id);
    if (!removed) {
        return op::Nop{};
    }
    return op::ChapterAdd{std::move(*removed)};
}

// The index is clamped to the track count, so an index that is too large appends the track. The
// inverse deletes the track at the clamped index.
Operation OperationController::apply_one(op::TrackAdd&& o) {
    track_sequence_flag_ = true;
    const std::size_t index = std::min(o.index, data_source_.track_order().size());
    // A track brought back by undo carries the selection and arming it had; the
    // neighbour that inherited them gives them back, so exactly one track stays
    // armed and one selected.
    const bool armed = o.track.is_armed_for_recording();
    const bool selected = o.track.is_selected();
    if (armed || selected) {
        for (TrackId other : data_source_.track_order()) {
            auto found = data_source_.get_track_mut(other);
            if (!found) {
                continue;
            }
            Track& t = found->get();
            if (armed) {
                t.set_armed_for_recording(false);
            }
            if (selected) {
                t.set_selected(false);
            }
        }
    }
    data_source_.add_track_at_index(std::move(o.track), index);
    return op::TrackDelete{index};
}

// Unlike adding, deleting or reordering tracks, a track update leaves the track sequence flag
// alone.
Operation OperationController::apply_one(op::TrackUpdate&& o) {
    auto replaced = data_source_.update_track(o.id, std::move(o.states));
    if (replaced.empty()) {
        return op::Nop{};
    }
    return op::TrackUpdate{o.id, reversed(std::move(replaced))};
}

// An out-of-range index changes nothing. The inverse re-adds the removed track at the same index.
Operation OperationController::apply_one(op::TrackDelete&& o) {
    track_sequence_flag_ = true;
    if (o.index >= data_source_.track_order().size()) {
        return op::Nop{};
    }
    auto removed = data_source_.delete_track_at_index(o.index);
    if (!removed) {
        return op::Nop{};
    }
    return op::TrackAdd{std::move(*removed), o.index};
}

// A swap is its own inverse.
Operation OperationController::apply_one(op::TrackOrderSwap&& o) {
    track_sequence_flag_ = true;
    const std::size_t n = data_source_.track_order().size();
    if (o.a >= n || o.b >= n) {
        return op::Nop{};
    }
    data_source_.swap_tracks(o.a, o.b);
    return op::TrackOrderSwap{o.a, o.b};
}

// An empty list changes nothing and is not passed to the data source.
Operation OperationController::apply_one(op::ProjectUpdate&& o) {
    if (o.states.empty()) {
        return op::Nop{};
    }
    auto replaced = data_source_.update_project(std::move(o.states));
    return op::ProjectUpdate{reversed(std::move(replaced))};
}

// Members apply in order; their inverses undo in the opposite order.
Operation OperationController::apply_one(op::Batch&& o) {
    // Members whose inverse is Nop are dropped. For example, members [A,B] give the inverse
    // [B',A']. When every member changed nothing, the whole batch answers Nop.
    std::vector<Operation> inverses;
    inverses.reserve(o.ops.size());
    for (auto& member : o.ops) {
        Operation inverse = apply(std::move(member));
        if (!inverse.is_nop()) {
            inverses.push_back(std::move(inverse));
        }
    }
    if (inverses.empty()) {
        return op::Nop{};
    }
    std::reverse(inverses.begin(), inverses.end());
    return op::Batch{std::move(inverses)};
}

// The member's inverse is thrown away, so nothing from it reaches a history.
Operation OperationController::apply_one(op::NonRecord&& o) {
    if (o.op) {
        apply(std::move(*o.op));
    }
    return op::Nop{};
}

// Each part of an edit under one key applies at once; the edit is recorded only
// with its final part, as one step that undoes all the parts.
Operation OperationController::apply_one(op::Continue&& o) {
    // Each part applies at once. For parts X1, X2 and a final X3 under one key, only X1's inverse
    // is kept from the open parts. The final answer is Batch[X3', X1'], and a final part with no
    // open key answers its own inverse.
    Operation inverse = o.op ? apply(std::move(*o.op)) : Operation(op::Nop{});
    auto open = continuations_.find(o.key);
    if (!o.final) {
        if (open == continuations_.end()) {
            std::vector<Operation> list;
            list.push_back(std::move(inverse));
            continuations_.emplace(std::move(o.key), std::move(list));
        }
        // An open key keeps its first inverse, which already restores the state
        // from before the whole edit.
        return op::Nop{};
    }
    // The flag is set on every final part, whatever kind of edit the parts held.
    track_sequence_flag_ = true;
    if (open == continuations_.end()) {
        return inverse;
    }
    std::vector<Operation> list = std::move(open->second);
    continuations_.erase(open);
    list.push_back(std::move(inverse));
    // Nop inverses are removed, so parts that changed nothing add no step to the batch.
    std::erase_if(list, [](const Operation& step) { return step.is_nop(); });
    if (list.empty()) {
        return op::Nop{};
    }
    std::reverse(list.begin(), list.end());
    return op::Batch{std::move(list)};
}

Operation OperationController::apply_one(op::Nop&&) {
    return op::Nop{};
}

}  // namespace dovren
