// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"
#include "models/project_document.h"
#include "morvane/log_line.h"
#include "util/atomic_file.h"

using dovren::ProjectController;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

namespace {

// Loads, saves and checks project files for changes on behalf of C callers, and offers detached
// snapshots of the project's DataSource. Every path argument goes through utf8_arg first, and a
// path that fails it is logged and answered with that call's failure value. log_outcome reports
// one load result: it logs the error for a corrupted file and counts each kind of repair after a
// success. A snapshot holds its own DataSource taken at call time. It can be written to disk
// atomically, read from a file without any controller, and later replace the live project through
// dovren_controller_reset_project_to_snapshot.
void log_error(const char* prefix, const std::string& text) {
    morvane::log_line("[ERROR] ", prefix, text);
}

void log_outcome(dovren::ProjectFileIOState state, const std::string& error,
                 const dovren::ReadRepairs& repairs) {
    // Only FileCorrupted logs the error text. Any other state that is not Success returns without
    // logging.
    if (state == dovren::ProjectFileIOState::FileCorrupted) {
        log_error("failed to load project: ", error);
    }
    if (state != dovren::ProjectFileIOState::Success) {
        return;
    }
    // Each repair count is logged only when it is nonzero, with singular wording for exactly one:
    // 1 gives "1 clip" and 3 gives "3 clips".
    if (const std::size_t dropped = repairs.dropped_clips; dropped > 0) {
        morvane::log_line("[WARN] ", "project loaded without ", std::to_string(dropped),
                          dropped == 1 ? " clip" : " clips", " of no track");
    }
    if (const std::size_t clamped = repairs.clamped_gains; clamped > 0) {
        morvane::log_line("[WARN] ", "project loaded with ", std::to_string(clamped),
                          clamped == 1 ? " clip gain" : " clip gains",
                          " outside -60...+24 dB, set to the nearest end");
    }
    if (const std::size_t reset = repairs.reset_inputs; reset > 0) {
        morvane::log_line("[WARN] ", "project loaded with ", std::to_string(reset),
                          reset == 1 ? " track" : " tracks",
                          " whose input channels name no input, set to inputs 1 and 2");
    }
}

}  // namespace

struct DovrenProjectSnapshot {
    dovren::DataSource data_source;
};

extern "C" {

uint64_t dovren_controller_load_project_from(DovrenController* controller, const char* path) {
    // The corrupted state serves both as the fallback and as the answer for a path that is not
    // valid UTF-8.
    const auto corrupted = static_cast<uint64_t>(dovren::ProjectFileIOState::FileCorrupted);
    return with_controller(controller, corrupted, [&](ProjectController& p) {
        auto text = dovren::capi::utf8_arg(path);
        if (!text) {
            log_error("failed to load project: ", "the path is not valid UTF-8");
            return corrupted;
        }
        std::string error;
        dovren::ReadRepairs repairs;
        const auto state = p.load_project_from(*text, error, repairs);
        log_outcome(state, error, repairs);
        // Every state, not only success or corruption, is returned as its numeric value.
        return static_cast<uint64_t>(state);
    });
}

bool dovren_controller_save_project_to(DovrenController* controller, const char* path) {
    return with_controller(controller, false, [&](ProjectController& p) {
        auto text = dovren::capi::utf8_arg(path);
        if (!text) {
            log_error("failed to save project: ", "the path is not valid UTF-8");
            return false;
        }
        // save_project_to returns an error text on failure and nothing on success.
        if (auto error = p.save_project_to(*text)) {
            log_error("failed to save project: ", *error);
            return false;
        }
        return true;
    });
}

bool dovren_controller_has_project_changed(DovrenController* controller, const char* path) {
    // Every failure here answers true, so a state that cannot be determined counts as changed
    // rather than as saved.
    return with_controller(controller, true, [&](ProjectController& p) {
        auto text = dovren::capi::utf8_arg(path);
        if (!text) {
            log_error("failed to check project for change: ", "the path is not valid UTF-8");
            return true;
        }
        auto changed = p.has_project_changed(*text);
        // changed holds either a value or an error text. A missing value is logged and counts as
        // changed.
        if (!changed.value) {
            log_error("failed to check project for change: ", changed.error);
            return true;
        }
        return *changed.value;
    });
}

uint64_t dovren_controller_get_change_count(DovrenController* controller) {
    return with_controller(controller, uint64_t{0},
                           [](ProjectController& p) { return p.history().change_count(); });
}

DovrenProjectSnapshot* dovren_controller_snapshot_project(DovrenController* controller) {
    // The snapshot owns its own DataSource value, and the caller frees it with
    // dovren_project_snapshot_release.
    return with_controller(
        controller, static_cast<DovrenProjectSnapshot*>(nullptr),
        [](ProjectController& p) { return new DovrenProjectSnapshot{p.data_source()}; });
}

bool dovren_project_snapshot_save_to(const DovrenProjectSnapshot* snapshot, const char* path) {
    if (snapshot == nullptr)
        return false;
    // No controller is needed: only the snapshot is serialized, so it can be saved after the live
    // project has moved on.
    return dovren::capi::guarded(__func__, false, [&] {
        auto text = dovren::capi::utf8_arg(path);
        if (!text) {
            log_error("failed to save project: ", "the path is not valid UTF-8");
            return false;
        }
        // Never in place: a write that fails half-way must not cost the only copy.
        if (auto error = dovren::write_file_atomically(
                *text, dovren::serialize_project(snapshot->data_source))) {
            log_error("failed to save project: ", *error);
            return false;
        }
        return true;
    });
}

void dovren_project_snapshot_release(DovrenProjectSnapshot* snapshot) {
    delete snapshot;
}

DovrenProjectSnapshot* dovren_project_snapshot_read_from(const char* path, uint64_t* result,
                                                         char** error) {
    // These start as FileCorrupted with a generic reason, and they keep those values if the lambda
    // ends before read_project_file assigns them.
    auto state = dovren::ProjectFileIOState::FileCorrupted;
    std::string why = "the project could not be read";
    DovrenProjectSnapshot* snapshot =
        dovren::capi::guarded(__func__, static_cast<DovrenProjectSnapshot*>(nullptr), [&] {
            auto text = dovren::capi::utf8_arg(path);
            if (!text) {
                why = "the path is not valid UTF-8";
                log_error("failed to load project: ", why);
                return static_cast<DovrenProjectSnapshot*>(nullptr);
            }
            std::optional<dovren::DataSource> read;
            dovren::ReadRepairs repairs;
            // Cleared so that the error text is empty after the read unless read_project_file
            // writes one.
            why.clear();
            state = ProjectController::read_project_file(*text, read, why, repairs);
            log_outcome(state, why, repairs);
            // The result is null whenever read_project_file leaves read empty.
            return read ? new DovrenProjectSnapshot{std::move(*read)} : nullptr;
        });
    // Both out-parameters are optional, and each one is written whatever the outcome, including
    // for a path that is not valid UTF-8.
    if (result != nullptr)
        *result = static_cast<uint64_t>(state);
    if (error != nullptr)
        *error = dovren::capi::owned_c_string(why);
    return snapshot;
}

void dovren_controller_reset_project_to_snapshot(DovrenController* controller,
                                                 const DovrenProjectSnapshot* snapshot) {
    if (snapshot == nullptr)
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        // The snapshot's data is copied into a new DataSource, so the same snapshot can reset the
        // project again later.
        p.reset_project(dovren::DataSource(snapshot->data_source));
    });
}

}  // extern "C"
