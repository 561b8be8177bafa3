// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <limits>

#include "controllers/project_controller.h"

namespace dovren {

// A clip matches when its track is listed and its track region intersects [from, to]. Mono
// replaces the selection, Union adds to it, Toggle flips matching clips, and Empty changes no
// flag. The track list is sorted so that binary_search can be used.
void ProjectController::select_clips(std::span<const TrackId> track_ids, SelectionStyle style,
                                     double from, double to) {
    if (track_ids.empty()) {
        return;
    }
    // A negative end means "to the end of the project"; for example, to = -1 selects everything
    // from `from` onward.
    if (to < 0) {
        to = std::numeric_limits<double>::max();
    }
    std::vector<TrackId> tracks(track_ids.begin(), track_ids.end());
    std::sort(tracks.begin(), tracks.end());
    const AudioRegion area{from, to};
    ds().for_each_clip_flags([&](Clip& clip) {
        const bool matches = std::binary_search(tracks.begin(), tracks.end(), clip.track_id()) &&
                             clip.track_region().intersects(area);
        bool selected = clip.is_selected();
        switch (style) {
            case SelectionStyle::Empty:
                break;
            case SelectionStyle::Mono:
                selected = matches;
                break;
            case SelectionStyle::Union:
                selected = selected || matches;
                break;
            case SelectionStyle::Toggle:
                selected = matches ? !selected : selected;
                break;
        }
        clip.set_is_selected(selected);
    });
}

// Selects the clip with this id and deselects every other clip; an unknown id therefore deselects
// all clips.
void ProjectController::select_clip(ClipId id) {
    ds().for_each_clip_flags([&](Clip& clip) { clip.set_is_selected(clip.id() == id); });
}

void ProjectController::deselect_all_clips() {
    ds().for_each_clip_flags([](Clip& clip) { clip.set_is_selected(false); });
}

bool ProjectController::has_selected_clips() const {
    const auto& clips = data_source().clips();
    return std::any_of(clips.begin(), clips.end(),
                       [](const auto& entry) { return entry.second.is_selected(); });
}

}  // namespace dovren
