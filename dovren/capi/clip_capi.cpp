// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"

using dovren::AudioRegion;
using dovren::Clip;
using dovren::ClipId;
using dovren::ProjectController;
using dovren::TrackId;
using dovren::capi::id_or_absent;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

namespace {

// Answers f(clip) for a known clip, `neutral` otherwise.
template <class R, class F>
R with_clip(DovrenController* controller, uint64_t clip_id, R neutral, F&& f) {
    // Looks the clip up inside the guarded lambda, so both a missing clip and an exception from f
    // end as neutral. Exceptions are logged under with_clip, since that is the caller whose name
    // with_controller's default argument records.
    return with_controller(controller, neutral, [&](ProjectController& p) -> R {
        auto clip = p.get_clip(ClipId(clip_id));
        return clip ? f(clip->get()) : neutral;
    });
}

DovrenAudioRegion to_c(const AudioRegion& region) {
    // Copies the two bounds into the C struct in field order, from_sec first and then to_sec.
    return {region.from_sec, region.to_sec};
}

}  // namespace

extern "C" {

// Also zero for a null handle or a thrown exception.
uint64_t dovren_controller_get_number_of_clips(DovrenController* controller, uint64_t track_id) {
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        return uint64_t{p.number_of_clips_at(TrackId(track_id))};
    });
}

// clip_index counts within the given track; kAbsentId answers a null handle, an exception, or
// clip_id_at_index giving no id.
uint64_t dovren_controller_get_clip_id_at_index(DovrenController* controller, uint64_t track_id,
                                                uint64_t clip_index) {
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        return id_or_absent(p.clip_id_at_index(TrackId(track_id), clip_index));
    });
}

// Null for an unknown clip, unlike dovren_chapter_copy_title, which falls back to an empty string;
// a non-null answer is freed with dovren_c_string_release.
char* dovren_clip_get_source_audio_id(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, static_cast<char*>(nullptr), [](const Clip& c) {
        return dovren::capi::owned_c_string(c.source_audio_id());
    });
}

// An unknown clip answers the empty region {0.0, 0.0}.
DovrenAudioRegion dovren_clip_get_source_region(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, DovrenAudioRegion{0.0, 0.0},
                     [](const Clip& c) { return to_c(c.source_region()); });
}

DovrenAudioRegion dovren_clip_get_track_region(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, DovrenAudioRegion{0.0, 0.0},
                     [](const Clip& c) { return to_c(c.track_region()); });
}

// Zero for an unknown clip as well as for a clip without a fade.
double dovren_clip_get_fade_in_duration(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, 0.0, [](const Clip& c) { return c.fade_in_duration(); });
}

double dovren_clip_get_fade_out_duration(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, 0.0, [](const Clip& c) { return c.fade_out_duration(); });
}

// lost_seconds may be null. When it is given it is always written, with the default Dropouts{}
// value for an unknown clip or a null handle, while the count comes back as the return value.
uint32_t dovren_clip_get_dropouts(DovrenController* controller, uint64_t clip_id,
                                  double* lost_seconds) {
    const dovren::Dropouts dropouts = with_clip(controller, clip_id, dovren::Dropouts{},
                                                [](const Clip& c) { return c.dropouts(); });
    if (lost_seconds != nullptr)
        *lost_seconds = dropouts.lost_seconds;
    return dropouts.count;
}

double dovren_clip_get_gain_db(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, 0.0, [](const Clip& c) { return c.gain_db(); });
}

double dovren_clip_get_source_audio_duration(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, 0.0,
                     [](const Clip& c) { return c.source_audio_duration(); });
}

bool dovren_clip_is_selected(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, false, [](const Clip& c) { return c.is_selected(); });
}

bool dovren_clip_is_recording(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, false, [](const Clip& c) { return c.is_recording(); });
}

// Gathers in one call what the single getters above answer; the brace initializers must follow
// DovrenClipState's field order.
DovrenClipState dovren_clip_get_state(DovrenController* controller, uint64_t clip_id) {
    return with_clip(controller, clip_id, DovrenClipState{}, [](const Clip& c) {
        return DovrenClipState{to_c(c.source_region()),
                               to_c(c.track_region()),
                               c.fade_in_duration(),
                               c.fade_out_duration(),
                               c.gain_db(),
                               c.is_selected(),
                               c.is_recording()};
    });
}

// All five times must be finite or the call does nothing. A null or invalid UTF-8 source id does
// not block the clip; it is stored as an empty string.
void dovren_controller_add_clip(DovrenController* controller, uint64_t track_id,
                                const char* source_audio_id, double source_audio_duration,
                                double source_from, double source_to, double track_from,
                                double track_to) {
    if (!dovren::capi::all_finite(source_audio_duration, source_from, source_to, track_from,
                                  track_to))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.add_clip(TrackId(track_id), dovren::capi::utf8_arg(source_audio_id).value_or(""),
                   source_audio_duration, AudioRegion{source_from, source_to},
                   AudioRegion{track_from, track_to});
    });
}

void dovren_controller_select_clip(DovrenController* controller, uint64_t clip_id) {
    with_controller_void(controller, [&](ProjectController& p) { p.select_clip(ClipId(clip_id)); });
}

// A null track list is ignored. The ids are copied into TrackId values inside the guard, so an
// allocation failure is logged rather than thrown into C.
void dovren_controller_select_clips(DovrenController* controller, const DovrenU64Vector* track_ids,
                                    int64_t selection_style, double from, double to) {
    if (track_ids == nullptr) {
        return;
    }
    with_controller_void(controller, [&](ProjectController& p) {
        std::vector<TrackId> ids;
        ids.reserve(track_ids->values.size());
        for (uint64_t id : track_ids->values) {
            ids.emplace_back(id);
        }
        // selection_style arrives as a plain integer and is mapped by selection_style_from; from
        // and to go through as given.
        p.select_clips(ids, dovren::selection_style_from(selection_style), from, to);
    });
}

void dovren_controller_deselect_all_clips(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.deselect_all_clips(); });
}

// Also false for a null handle or an exception.
bool dovren_controller_has_selected_clips(DovrenController* controller) {
    return with_controller(controller, false,
                           [](ProjectController& p) { return p.has_selected_clips(); });
}

}  // extern "C"
