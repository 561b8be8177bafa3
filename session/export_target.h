/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string>

struct DovrenController;

namespace morvane::session {

// The project's own files, which an export must not write over either: the
// project file and its autosave (empty when there is none).
struct ProjectFiles {
    std::string project;
    std::string autosave;
};

// Whether two paths name one file: the same path once links and other spellings
// are resolved, or the same file by device and inode (a hard link).
bool SameFile(const std::string& a, const std::string& b);

// Why an export may not write `path`: it is audio the project plays (any clip's
// source, a take included) or that undo or redo can bring back, or one of
// `files`. Answers the sentence for the user; nothing when `path` is free. A raw
// take is often the only copy there is, so the mix must never replace it.
std::optional<std::string> RefuseExportOver(DovrenController& controller, const std::string& path,
                                            const ProjectFiles& files);

}  // namespace morvane::session
