#pragma once

#include <string>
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
    DataSource& data_source_mut() { return data_source_; }

    void execute(Operation op);
    void undo();
    void redo();
    bool can_undo() const { return !undo_history_.empty(); }
    bool can_redo() const { return !redo_history_.empty(); }

    // Whether clips, tracks or the track order changed since the last call.
    bool has_track_sequence_updated();
    void raise_track_sequence_flag() { track_sequence_flag_ = true; }

    void reset(DataSource data_source);

    std::size_t undo_depth() const { return undo_history_.size(); }
    std::size_t redo_depth() const { return redo_history_.size(); }
    bool has_open_continuation(const std::string& key) const {
        return continuations_.contains(key);
    }

    // Applies an operation and answers its inverse (Nop when nothing changed).
    Operation apply(Operation op);

private:
    Operation apply_cut(ClipId id, const AudioRegion& region);
    Operation apply_consolidate(ClipId id);
    Operation apply_batch(std::vector<Operation> ops);
    Operation apply_continue(op::Continue&& cont);

    std::vector<Operation> undo_history_;
    std::vector<Operation> redo_history_;
    std::unordered_map<std::string, std::vector<Operation>> continuations_;
    DataSource data_source_;
    bool track_sequence_flag_ = false;
};

}  // namespace dovren
