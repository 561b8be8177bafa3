/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dovren {

// The recently opened or saved project paths, most recent first, kept in a small
// JSON file and read lazily on first use.
class RecentProjectController {
public:
    static constexpr std::size_t kMaxEntries = 10;

    void set_recent_file_path(std::string path) { file_path_ = std::move(path); }

    std::size_t number_of_entries();
    std::optional<std::string> entry_at_index(std::size_t index);
    void insert_or_update(const std::string& path);
    void delete_entry(const std::string& path);
    void clear_all_entries();

private:
    void load_once();
    void save() const;

    std::vector<std::string> entries_;
    std::string file_path_;
    bool loaded_ = false;
};

}  // namespace dovren
