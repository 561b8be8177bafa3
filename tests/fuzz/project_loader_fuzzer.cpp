// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the project loader. Whatever it accepts must save
// again and load back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controllers/project_controller.h"
#include "models/project_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dovren::ParsedProject parsed = dovren::parse_project(text);
    if (!parsed.data_source) {
        return 0;
    }
    const std::string saved = dovren::serialize_project(*parsed.data_source);
    dovren::ParsedProject again = dovren::parse_project(saved);
    if (!again.data_source || dovren::serialize_project(*again.data_source) != saved) {
        __builtin_trap();
    }
    // Open it as the application would and touch what reads every index.
    dovren::ProjectController controller;
    controller.reset_project(std::move(*parsed.data_source));
    for (std::size_t i = 0; i < controller.number_of_tracks(); ++i) {
        const auto track = controller.track_id_at_index(i);
        controller.select_track(*track);
        controller.number_of_clips_at(*track);
    }
    controller.index_of_armed_track();
    controller.select_clips(std::vector<dovren::TrackId>(controller.data_source().track_order()),
                            dovren::SelectionStyle::Toggle, 0, -1);
    controller.shift_clip(1, -1);
    controller.copy_clips_to_clipboard(true);
    controller.paste_clips_start_at(0);
    if (controller.number_of_tracks() > 0) {
        controller.delete_track(0);
    }
    while (controller.can_undo()) {
        controller.undo();
    }
    return 0;
}
