/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "models/data_source.h"

namespace dovren {

// The JSON text of a project: two-space layout, keys in a fixed order, maps in
// ascending id, doubles in their shortest round-trip form.
std::string serialize_project(const DataSource& data_source);

// What reading set right in a document that it still took, for the loader to log.
struct ReadRepairs {
    // Clips whose track the file does not hold: left out, as nothing could show them.
    std::size_t dropped_clips = 0;
    // Clips whose gain lay outside kMinClipGainDb...kMaxClipGainDb: brought to the
    // nearest end of that range.
    std::size_t clamped_gains = 0;
    // Tracks whose input channels named no channel a device could have: set back
    // to inputs 1 and 2.
    std::size_t reset_inputs = 0;
};

struct ParsedProject : ReadRepairs {
    std::optional<DataSource> data_source;  // indexes not yet rebuilt
    std::string error;
};

// Reads project documents. Key order is free and unknown keys are skipped; a
// missing required key, a value of the wrong type, a key given twice in one
// object or a state that is not Base64 makes the document invalid.
//
// A reader keeps its buffers between documents: a large project is read again
// (to check it for changes) without fresh memory each time.
class ProjectDocumentReader {
public:
    ProjectDocumentReader();
    ~ProjectDocumentReader();
    ProjectDocumentReader(const ProjectDocumentReader&) = delete;
    ProjectDocumentReader& operator=(const ProjectDocumentReader&) = delete;

    ParsedProject parse(std::string_view text);
    // Reads and parses a file; a file that cannot be read is reported as such.
    ParsedProject parse_file(const std::string& path);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};

ParsedProject parse_project(std::string_view text);

}  // namespace dovren
