// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/recent_project_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "morvane/log_line.h"
#include "util/atomic_file.h"

namespace dovren {

// Capped at kMaxEntries (10) even when the stored file held more.
std::size_t RecentProjectController::number_of_entries() {
    load_once();
    return std::min(entries_.size(), kMaxEntries);
}

std::optional<std::string> RecentProjectController::entry_at_index(std::size_t index) {
    // Asked before any count (the first entry at start-up): read the list first.
    load_once();
    // For example, with 12 stored entries, index 10 returns nullopt because only the first 10 are
    // visible.
    if (index >= std::min(entries_.size(), kMaxEntries)) {
        return std::nullopt;
    }
    return entries_[index];
}

// Moves an existing path to the front rather than duplicating it. save keeps only the first 10, so
// the oldest entry beyond that is dropped from the file.
void RecentProjectController::insert_or_update(const std::string& path) {
    // Changing the list before it was read would overwrite the stored list.
    load_once();
    if (auto it = std::find(entries_.begin(), entries_.end(), path); it != entries_.end()) {
        entries_.erase(it);
    }
    entries_.insert(entries_.begin(), path);
    save();
}

// An unknown path changes nothing and triggers no write.
void RecentProjectController::delete_entry(const std::string& path) {
    load_once();
    auto it = std::find(entries_.begin(), entries_.end(), path);
    if (it == entries_.end()) {
        return;
    }
    entries_.erase(it);
    save();
}

void RecentProjectController::clear_all_entries() {
    // Marking the list as loaded stops a later load_once from reading the old file back over the
    // cleared list.
    loaded_ = true;
    entries_.clear();
    save();
}

void RecentProjectController::load_once() {
    if (loaded_) {
        return;
    }
    // Set before reading, so a failed read is not retried; entries_ then keeps its earlier
    // contents.
    loaded_ = true;
    std::string error;
    ReadResult file = read_whole_file(file_path_);
    if (file.contents) {
        try {
            auto list = nlohmann::json::parse(*file.contents);
            if (!list.is_array()) {
                throw std::runtime_error("the list is not a JSON array");
            }
            // Throws if any element is not a string; the catch below turns that into a logged
            // error.
            entries_ = list.get<std::vector<std::string>>();
            return;
        } catch (const std::exception& e) {
            error = e.what();
        }
    } else if (file.missing) {
        return;  // the first start: no list yet
    } else {
        error = file.error;
    }
    morvane::log_line("[ERROR] failed to load recent files list ", error);
}

// Writes at most kMaxEntries paths as an indented JSON array. Failures, thrown or returned, are
// only logged.
void RecentProjectController::save() const {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < std::min(entries_.size(), kMaxEntries); ++i) {
        list.push_back(entries_[i]);
    }
    std::optional<std::string> error;
    try {
        error = write_file_atomically(file_path_, list.dump(2));
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error) {
        morvane::log_line("[ERROR] failed to save recent files list ", *error);
    }
}

}  // namespace dovren
