// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "controllers/project_controller.h"

namespace dovren {

// Returns the furthest source end among clips using this source, or 0 if none do; for example,
// clips ending at 4.0 and 9.5 need 9.5.
double ProjectController::source_needed_duration(std::string_view source) const {
    double needed = 0.0;
    for (const auto& [id, clip] : data_source().clips()) {
        if (clip.source_audio_id() == source)
            needed = std::max(needed, clip.source_region().to_sec);
    }
    return needed;
}

// Each clip whose source matches the first relink with differing from and to is replaced by a new
// clip that keeps its regions, fades, gain, dropouts and selection. All deletes come before the
// adds in one undo step. The result is the number of clips replaced, and 0 means no step was
// executed.
std::size_t ProjectController::relink_sources(std::span<const SourceRelink> relinks) {
    std::vector<Operation> ops;
    std::vector<Clip> replacements;
    for (const auto& [id, clip] : data_source().clips()) {
        const std::string_view source = clip.source_audio_id();
        const auto relink = std::find_if(
            relinks.begin(), relinks.end(),
            [source](const SourceRelink& r) { return r.from == source && r.from != r.to; });
        if (relink == relinks.end())
            continue;
        Clip replacement(ClipId{}, clip.track_id(), relink->to, relink->duration,
                         clip.source_region(), clip.track_region(), clip.fade_in_duration(),
                         clip.fade_out_duration());
        replacement.set_gain_db(clip.gain_db());
        replacement.set_dropouts(clip.dropouts());
        replacement.set_is_selected(clip.is_selected());
        ops.emplace_back(op::ClipDelete{id});
        replacements.push_back(std::move(replacement));
    }
    if (ops.empty())
        return 0;
    for (Clip& replacement : replacements) {
        // New ids are drawn only after the scan of the clips has finished.
        replacement.set_id(ds().get_next_clip_id());
        ops.emplace_back(op::ClipAdd{std::move(replacement)});
    }
    const std::size_t changed = replacements.size();
    history_.execute(op::Batch{std::move(ops)});
    return changed;
}

}  // namespace dovren
