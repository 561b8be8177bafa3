/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "export/chapter_sequence.h"

namespace tolvik {

// Chapter time in whole milliseconds, rounded and limited to 0...4294967295.
std::uint32_t chapter_milliseconds(double seconds) noexcept;

// Writes the chapters of a finalized sequence as an ID3v2.3 tag at the start of
// the MP3 file: one top-level, ordered "CTOC" frame "TOC" listing CH1...CHn, then
// one "CHAP" frame per chapter with its title in a "TIT2" frame. The audio after
// the tag is left as it was.
// Throws ChapterTagNotBuilt for an empty sequence and std::runtime_error when the
// file cannot be written.
struct ChapterTagNotBuilt : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void write_chapter_tag(const std::string& mp3_path, const ChapterSequence& chapters);

}  // namespace tolvik
