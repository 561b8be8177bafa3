// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "capi/c_boundary.h"

using dovren::ProjectController;
using dovren::Track;
using dovren::TrackId;
using dovren::capi::id_or_absent;
using dovren::capi::signed_index_or_none;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

namespace {

// Answers f(track) for a known track, `neutral` otherwise.
template <class R, class F>
R with_track(DovrenController* controller, uint64_t track_id, R neutral, F&& f) {
    // Exposes tracks to C callers by id or by position. Per-track reads, gain setters and mute or
    // solo toggles go through with_track, which resolves the id with get_track_mut and returns the
    // neutral value for an unknown track. Structural changes such as add, swap and delete take
    // positions and call the ProjectController directly. Index queries give with_controller -1 as
    // their fallback and convert their result through signed_index_or_none. Id queries fall back
    // to kAbsentId.
    return with_controller(controller, neutral, [&](ProjectController& p) -> R {
        auto track = p.get_track_mut(TrackId(track_id));
        return track ? f(track->get()) : neutral;
    });
}

}  // namespace

extern "C" {

uint64_t dovren_controller_get_number_of_tracks(DovrenController* controller) {
    return with_controller(controller, uint64_t{0},
                           [](ProjectController& p) { return uint64_t{p.number_of_tracks()}; });
}

uint64_t dovren_controller_get_track_id_at_index(DovrenController* controller, uint64_t index) {
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        return id_or_absent(p.track_id_at_index(index));
    });
}

int64_t dovren_controller_index_of_track(DovrenController* controller, uint64_t track_id) {
    return with_controller(controller, int64_t{-1}, [&](ProjectController& p) {
        return signed_index_or_none(p.index_of_track(TrackId(track_id)));
    });
}

int64_t dovren_controller_index_of_armed_track(DovrenController* controller) {
    return with_controller(controller, int64_t{-1}, [](ProjectController& p) {
        return signed_index_or_none(p.index_of_armed_track());
    });
}

int64_t dovren_controller_index_of_selected_track(DovrenController* controller) {
    return with_controller(controller, int64_t{-1}, [](ProjectController& p) {
        return signed_index_or_none(p.index_of_selected_track());
    });
}

uint64_t dovren_controller_add_track(DovrenController* controller, uint64_t index) {
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        // Accepted positions run from 0 up to and including the track count. With 3 tracks,
        // indices 0 to 3 reach add_track, while 4 answers kAbsentId and adds nothing.
        if (index > p.number_of_tracks()) {
            return dovren::kAbsentId;
        }
        return p.add_track(index).get();
    });
}

void dovren_controller_swap_tracks(DovrenController* controller, uint64_t index_a,
                                   uint64_t index_b) {
    with_controller_void(controller,
                         [&](ProjectController& p) { p.swap_tracks(index_a, index_b); });
}

void dovren_controller_delete_track(DovrenController* controller, uint64_t index) {
    with_controller_void(controller, [&](ProjectController& p) { p.delete_track(index); });
}

void dovren_controller_select_track(DovrenController* controller, uint64_t track_id) {
    with_controller_void(controller,
                         [&](ProjectController& p) { p.select_track(TrackId(track_id)); });
}

void dovren_track_set_armed_for_recording(DovrenController* controller, uint64_t track_id,
                                          bool armed) {
    with_controller_void(
        controller, [&](ProjectController& p) { p.set_track_armed(TrackId(track_id), armed); });
}

void dovren_controller_arm_track_for_recording(DovrenController* controller, uint64_t track_id) {
    with_controller_void(controller, [&](ProjectController& p) { p.arm_track(TrackId(track_id)); });
}

void dovren_controller_set_track_name(DovrenController* controller, uint64_t track_id,
                                      const char* name) {
    with_controller_void(controller, [&](ProjectController& p) {
        // A name that fails utf8_arg leaves the old name in place.
        if (auto text = dovren::capi::utf8_arg(name)) {
            p.set_track_name(TrackId(track_id), std::move(*text));
        }
    });
}

char* dovren_track_copy_name(DovrenController* controller, uint64_t track_id) {
    char* name = with_track(controller, track_id, static_cast<char*>(nullptr),
                            [](Track& t) { return dovren::capi::owned_c_string(t.name()); });
    // An unknown track answers an empty string rather than nothing at all.
    return name != nullptr ? name : dovren::capi::owned_c_string({});
}

bool dovren_track_is_selected(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, false, [](Track& t) { return t.is_selected(); });
}

bool dovren_track_is_armed_for_recording(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, false,
                      [](Track& t) { return t.is_armed_for_recording(); });
}

bool dovren_track_is_mute(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, false, [](Track& t) { return t.is_mute(); });
}

bool dovren_track_is_solo(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, false, [](Track& t) { return t.is_solo(); });
}

double dovren_track_input_gain(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, 0.0, [](Track& t) { return t.input_gain(); });
}

double dovren_track_output_gain(DovrenController* controller, uint64_t track_id) {
    return with_track(controller, track_id, 0.0, [](Track& t) { return t.output_gain(); });
}

// Returns what Track::set_input_gain returns, not the gain that was passed in. The output setter
// below works the same way.
double dovren_track_set_input_gain(DovrenController* controller, uint64_t track_id, double gain) {
    return with_track(controller, track_id, 0.0, [&](Track& t) { return t.set_input_gain(gain); });
}

double dovren_track_set_output_gain(DovrenController* controller, uint64_t track_id, double gain) {
    return with_track(controller, track_id, 0.0, [&](Track& t) { return t.set_output_gain(gain); });
}

uint64_t dovren_track_get_input_channels(DovrenController* controller, uint64_t track_id,
                                         uint16_t channels[2]) {
    // A read-only lookup through get_track, rather than the get_track_mut that with_track uses.
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) -> uint64_t {
        const auto track = p.get_track(TrackId(track_id));
        if (!track)
            return 0;
        const dovren::InputChannels& inputs = track->get().input_channels();
        // At most two channels are written even if the track holds more, and a null channels
        // pointer writes none. The full count is still returned, so a result above 2 tells the
        // caller some were left out. Example: inputs {3} writes channels[0] = 3, returns 1 and
        // leaves channels[1] unchanged.
        for (std::size_t i = 0; i < inputs.size() && i < 2 && channels != nullptr; ++i)
            channels[i] = inputs[i];
        return inputs.size();
    });
}

bool dovren_track_set_input_channels(DovrenController* controller, uint64_t track_id,
                                     const uint16_t* channels, uint64_t count) {
    // Only one or two channels are accepted. Zero, more than two, or a null pointer answers false
    // before the controller is reached.
    if (channels == nullptr || count == 0 || count > 2)
        return false;
    return with_controller(controller, false, [&](ProjectController& p) {
        return p.set_track_input_channels(TrackId(track_id),
                                          dovren::InputChannels(channels, channels + count));
    });
}

void dovren_controller_set_input_channel_count(DovrenController* controller, uint64_t count) {
    with_controller_void(controller, [&](ProjectController& p) {
        // Counts above 0xffff are clamped to the largest uint16_t value, which is the type channel
        // numbers have here. For example, 70000 becomes 65535.
        p.set_input_channel_count(static_cast<std::size_t>(std::min<uint64_t>(count, 0xffff)));
    });
}

void dovren_track_toggle_mute(DovrenController* controller, uint64_t track_id) {
    with_track(controller, track_id, false, [](Track& t) {
        // Reads the current mute state and writes its opposite. The true result exists only for
        // with_track's return type, and an unknown id does nothing.
        t.set_mute(!t.is_mute());
        return true;
    });
}

void dovren_track_toggle_solo(DovrenController* controller, uint64_t track_id) {
    with_track(controller, track_id, false, [](Track& t) {
        t.set_solo(!t.is_solo());
        return true;
    });
}

}  // extern "C"
