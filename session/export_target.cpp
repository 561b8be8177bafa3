// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_target.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "c_text.h"
#include "dovren.h"

namespace morvane::session {

namespace {

namespace fs = std::filesystem;

// The path with links and "." or ".." resolved as far as the file system knows
// it; the part that does not exist yet is only made tidy.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        absolute = fs::path(path);
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    if (Resolved(a) == Resolved(b))
        return true;
    // Hard links: two names, one file. Only files that exist can be one.
    std::error_code error;
    const bool same = fs::equivalent(fs::path(a), fs::path(b), error);
    return !error && same;
}

std::optional<std::string> RefuseExportOver(DovrenController& controller, const std::string& path,
                                            const ProjectFiles& files) {
    std::vector<std::string> kept;
    DovrenAudioBufferList* sources = dovren_controller_copy_audio_sources_to_keep(&controller);
    const std::uint64_t count = dovren_audio_buffer_list_get_size(sources);
    for (std::uint64_t i = 0; i < count; ++i)
        kept.push_back(TakeModelString(dovren_audio_buffer_list_copy_at_index(sources, i)));
    dovren_audio_buffer_list_destroy(sources);
    kept.push_back(files.project);
    kept.push_back(files.autosave);
    for (const std::string& file : kept) {
        if (SameFile(path, file))
            return "'" + path + "' is audio this project plays; choose another file name";
    }
    return std::nullopt;
}

}  // namespace morvane::session
