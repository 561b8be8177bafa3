/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controllers/operation.h"
#include "models/data_source.h"

namespace dovren {

// Owns the project's data source with its undo and redo histories. Every recorded
// edit goes through execute(); the inverse of each step is kept for undo.
class OperationController {
public:
    explicit OperationController(DataSource data_source = DataSource());

    const DataSource& data_source() const { return data_source_; }
    // Direct changes that are never undone (selection, gains, effect slots...).
    // Asking for it counts as a change.
    DataSource& data_source_mut() {
        ++change_count_;
        return data_source_;
    }

    // For values the project file does not hold (the device's sample rate): not
    // counted as a change.
    DataSource& data_source_mut_unsaved() { return data_source_; }

    // Grows with every change to the data source (and with every request for
    // direct change), so that "changed since" is one comparison rather than a
    // comparison of two serialisations.
    std::uint64_t change_count() const { return change_count_; }

    void execute(Operation op);
    void undo();
    void redo();
    bool can_undo() const { return !undo_history_.empty(); }
    bool can_redo() const { return !redo_history_.empty(); }

    // Whether clips, tracks or the track order changed since the last call.
    bool has_track_sequence_updated();

    void reset(DataSource data_source);

    std::size_t undo_depth() const { return undo_history_.size(); }
    std::size_t redo_depth() const { return redo_history_.size(); }
    bool has_open_continuation(const std::string& key) const {
        return continuations_.contains(key);
    }

    // Applies an operation and answers its inverse (Nop when nothing changed).
    Operation apply(Operation op);

    // The sources of the clips that undo or redo can bring back (a deleted clip, a
    // take undone), and of those in edits still unfolding.
    std::vector<std::string_view> audio_sources_in_history() const;

private:
    // One per kind of operation, chosen by apply() (a kind without one does not
    // compile); each answers the inverse.
    Operation apply_one(op::ClipAdd&& o);
    Operation apply_one(op::ClipUpdate&& o);
    Operation apply_one(op::ClipDelete&& o);
    Operation apply_one(op::ClipConsolidate&& o);
    Operation apply_one(op::ClipCut&& o);
    Operation apply_one(op::ClipMove&& o);
    Operation apply_one(op::ChapterAdd&& o);
    Operation apply_one(op::ChapterUpdate&& o);
    Operation apply_one(op::ChapterDelete&& o);
    Operation apply_one(op::TrackAdd&& o);
    Operation apply_one(op::TrackUpdate&& o);
    Operation apply_one(op::TrackDelete&& o);
    Operation apply_one(op::TrackOrderSwap&& o);
    Operation apply_one(op::ProjectUpdate&& o);
    Operation apply_one(op::Batch&& o);
    Operation apply_one(op::NonRecord&& o);
    Operation apply_one(op::Continue&& o);
    Operation apply_one(op::Nop&& o);

    std::vector<Operation> undo_history_;
    std::vector<Operation> redo_history_;
    std::unordered_map<std::string, std::vector<Operation>> continuations_;
    DataSource data_source_;
    bool track_sequence_flag_ = false;
    std::uint64_t change_count_ = 0;
};

}  // namespace dovren
