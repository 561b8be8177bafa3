/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>

#include "export/chapter_sequence.h"

namespace tolvik {

// Chapters as podcast apps read them beside an episode: a JSON document
// {"version": "1.2.0", "chapters": [{"startTime": s, "title": "..."}, ...]} in start
// order, UTF-8, with the shortest decimal that reads back as each start time.
std::string json_chapters_text(const ChapterSequence& chapters);

// "show.mp3" -> "show.chapters.json" in the same folder.
std::string json_chapters_path(const std::string& audio_path);

// Writes the document beside the audio file through a temporary file renamed
// over the target, so a reader never sees half a file and an old one survives a
// failed write. Throws std::runtime_error.
void write_json_chapters(const std::string& audio_path, const ChapterSequence& chapters);

}  // namespace tolvik
