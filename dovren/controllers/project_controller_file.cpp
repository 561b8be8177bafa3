// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/project_controller.h"
#include "models/project_document.h"
#include "util/atomic_file.h"

namespace dovren {

// Serialization errors come back as text, not as an exception. An empty result means the write
// succeeded; otherwise the text says why it failed.
std::optional<std::string> ProjectController::save_project_to(const std::string& path) const {
    std::string text;
    try {
        text = serialize_project(data_source());
    } catch (const std::exception& e) {
        return std::string("unable to write the project: ") + e.what();
    }
    // Never in place: a write that fails half-way must not cost the only copy.
    return write_file_atomically(path, text);
}

namespace {

// The repairs are copied before any check, so the caller receives them even when the file is
// rejected. `read` is filled, and `error` left untouched, only on Success.
ProjectFileIOState checked(ParsedProject&& parsed, std::optional<DataSource>& read,
                           std::string& error, ReadRepairs& repairs) {
    repairs = parsed;
    if (!parsed.data_source) {
        error = parsed.error;
        return ProjectFileIOState::FileCorrupted;
    }
    // Only versions 0 and 1 are accepted; for example, a version of 2 yields AppOutdated and
    // leaves `read` empty.
    if (parsed.data_source->version() >= 2) {
        error = "the project was written by a newer version";
        return ProjectFileIOState::AppOutdated;
    }
    read = std::move(parsed.data_source);
    return ProjectFileIOState::Success;
}

}  // namespace

// Parses with the controller's own reader_ and replaces the open project only on Success. On any
// other state the current project stays as it was.
ProjectFileIOState ProjectController::load_project_from(const std::string& path, std::string& error,
                                                        ReadRepairs& repairs) {
    std::optional<DataSource> read;
    const ProjectFileIOState state = checked(reader_->parse_file(path), read, error, repairs);
    if (state == ProjectFileIOState::Success)
        reset_project(std::move(*read));
    return state;
}

// Uses a fresh ProjectDocumentReader and leaves the open project alone; the caller receives the
// parsed data in `read`.
ProjectFileIOState ProjectController::read_project_file(const std::string& path,
                                                        std::optional<DataSource>& read,
                                                        std::string& error, ReadRepairs& repairs) {
    return checked(ProjectDocumentReader().parse_file(path), read, error, repairs);
}

// Compares serialized text, so any difference in the written form counts as a change. An empty
// path compares against a default DataSource. Errors leave the value unset.
Outcome<bool> ProjectController::has_project_changed(const std::string& path) const {
    Outcome<bool> outcome;
    try {
        std::string reference;
        if (path.empty()) {
            reference = serialize_project(DataSource());
        } else {
            ParsedProject parsed = reader_->parse_file(path);
            if (!parsed.data_source) {
                outcome.error = parsed.error;
                return outcome;
            }
            reference = serialize_project(*parsed.data_source);
        }
        outcome.value = serialize_project(data_source()) != reference;
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    return outcome;
}

}  // namespace dovren
