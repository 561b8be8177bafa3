// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"

using dovren::ProjectController;
using dovren::capi::with_controller;

extern "C" {

// Reads and writes project-wide settings through the ProjectController: sample rate, pixels per
// second, playhead position, master gain and export settings. Each setter returns whatever its
// controller method returns, not its own argument. Export settings cross the boundary as a plain
// DovrenExportSettings struct, copied field by field in both directions.
uint64_t dovren_project_get_samples_per_second(DovrenController* controller) {
    return with_controller(controller, uint64_t{0},
                           [](ProjectController& p) { return p.get_project().sample_rate(); });
}

double dovren_project_get_pixels_per_second(DovrenController* controller) {
    return with_controller(
        controller, 0.0, [](ProjectController& p) { return p.get_project().pixels_per_second(); });
}

double dovren_project_get_playhead_position_in_seconds(DovrenController* controller) {
    return with_controller(controller, 0.0, [](ProjectController& p) {
        return p.get_project().playhead_position_in_seconds();
    });
}

double dovren_project_get_master_gain(DovrenController* controller) {
    return with_controller(controller, 0.0,
                           [](ProjectController& p) { return p.get_project().master_gain(); });
}

uint64_t dovren_controller_set_samples_per_second(DovrenController* controller, uint64_t rate) {
    return with_controller(controller, uint64_t{0},
                           [&](ProjectController& p) { return p.set_sample_rate(rate); });
}

double dovren_controller_set_pixels_per_second(DovrenController* controller, double value) {
    return with_controller(controller, 0.0,
                           [&](ProjectController& p) { return p.set_pixels_per_second(value); });
}

double dovren_controller_set_playhead_position_in_seconds(DovrenController* controller,
                                                          double seconds) {
    return with_controller(controller, 0.0, [&](ProjectController& p) {
        // A position that fails all_finite, such as NaN or infinity, leaves the playhead where it
        // is and returns its current position.
        if (!dovren::capi::all_finite(seconds))
            return p.get_project().playhead_position_in_seconds();
        return p.move_playhead_position_to(seconds);
    });
}

double dovren_controller_set_master_gain(DovrenController* controller, double gain) {
    return with_controller(controller, 0.0,
                           [&](ProjectController& p) { return p.set_master_gain(gain); });
}

bool dovren_project_get_export_settings(DovrenController* controller,
                                        DovrenExportSettings* settings) {
    // A null out-struct is refused before the controller is touched.
    if (settings == nullptr)
        return false;
    return with_controller(controller, false, [&](ProjectController& p) {
        const auto& stored = p.get_project().export_settings();
        // When no export settings are stored, this answers false and leaves *settings unchanged.
        if (!stored)
            return false;
        *settings = DovrenExportSettings{stored->mp3, stored->sample_rate, stored->channel_count,
                                         stored->loudness_target, stored->json_chapters};
        return true;
    });
}

bool dovren_controller_set_export_settings(DovrenController* controller,
                                           const DovrenExportSettings* settings) {
    if (settings == nullptr)
        return false;
    // The settings are validated before the controller is reached, so invalid settings answer
    // false and never change the project.
    const dovren::ExportSettings wanted{settings->mp3, settings->sample_rate,
                                        settings->channel_count, settings->loudness_target,
                                        settings->json_chapters};
    if (!dovren::valid_export_settings(wanted))
        return false;
    return with_controller(controller, false, [&](ProjectController& p) {
        // The same choices again change nothing, so the project stays saved.
        if (p.get_project().export_settings() != wanted)
            p.set_export_settings(wanted);
        return true;
    });
}

}  // extern "C"
