/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dovren {

// Replaces the file at `path` with `contents` so that the file is at every moment
// either the complete old version or the complete new one: the text goes to a
// temporary file in the same folder, is flushed to the disk, and is then renamed
// over the target. Missing parent folders are created. An existing target keeps its
// permission bits; a symbolic link keeps pointing at the file it names, which is
// the file replaced. Answers the error text on failure, with the old file intact.
std::optional<std::string> write_file_atomically(const std::string& path,
                                                 std::string_view contents);

// Reads a whole file; answers the error text on failure (a folder is an error).
struct ReadResult {
    std::optional<std::string> contents;
    std::string error;
    // The file does not exist (yet): for settings files, not an error.
    bool missing = false;
};
ReadResult read_whole_file(const std::string& path);

// Reads a whole file into memory handed out by `buffer_for(size)`, which must
// hold at least `size` bytes. Answers the size read, or the error text.
std::optional<std::size_t> read_file_into(const std::string& path,
                                          const std::function<char*(std::size_t)>& buffer_for,
                                          std::string& error);

}  // namespace dovren
