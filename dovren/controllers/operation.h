/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "models/chapter.h"
#include "models/clip.h"
#include "models/states.h"
#include "models/track.h"

namespace dovren {

struct Operation;

// The variants of a recorded edit. Applying one to the data source answers its
// inverse, so one mechanism serves undo and redo.
namespace op {
struct ClipAdd {
    Clip clip;
};
struct ClipUpdate {
    ClipId id;
    std::vector<ClipState> states;
};
struct ClipDelete {
    ClipId id;
};
// Cuts every other clip of the clip's track that its track region overlaps.
struct ClipConsolidate {
    ClipId id;
};
// Removes the part of a clip that lies under a region of project time.
struct ClipCut {
    ClipId id;
    AudioRegion region;
};
struct ClipMove {
    ClipId id;
    TrackId track_id;
};
struct ChapterAdd {
    Chapter chapter;
};
struct ChapterUpdate {
    ChapterId id;
    std::vector<ChapterState> states;
};
struct ChapterDelete {
    ChapterId id;
};
struct TrackAdd {
    Track track;
    std::size_t index;
};
struct TrackUpdate {
    TrackId id;
    std::vector<TrackState> states;
};
struct TrackDelete {
    std::size_t index;
};
struct TrackOrderSwap {
    std::size_t a;
    std::size_t b;
};
struct ProjectUpdate {
    std::vector<ProjectState> states;
};
struct Batch {
    std::vector<Operation> ops;
};
// Applies its member and forgets the inverse.
struct NonRecord {
    std::unique_ptr<Operation> op;
};
// One part of an edit that unfolds over several calls; see OperationController.
struct Continue {
    bool final;
    std::string key;
    std::unique_ptr<Operation> op;
};
struct Nop {};
}  // namespace op

struct Operation {
    // Alternative index = the variant's tag.
    using Variant =
        std::variant<op::ClipAdd, op::ClipUpdate, op::ClipDelete, op::ClipConsolidate, op::ClipCut,
                     op::ClipMove, op::ChapterAdd, op::ChapterUpdate, op::ChapterDelete,
                     op::TrackAdd, op::TrackUpdate, op::TrackDelete, op::TrackOrderSwap,
                     op::ProjectUpdate, op::Batch, op::NonRecord, op::Continue, op::Nop>;

    Variant value;

    Operation() : value(op::Nop{}) {}
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Operation> && std::is_constructible_v<Variant, T&&>)
        Operation(T&& v)
        : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

    bool is_nop() const { return std::holds_alternative<op::Nop>(value); }

    static Operation non_record(Operation member) {
        return op::NonRecord{std::make_unique<Operation>(std::move(member))};
    }
    static Operation continue_with(bool final, std::string key, Operation member) {
        return op::Continue{final, std::move(key), std::make_unique<Operation>(std::move(member))};
    }
};

}  // namespace dovren
