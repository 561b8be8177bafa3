// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/chapter_tag.h"

#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvik {

namespace {
// The entry count of a table of contents is a single byte, so one table lists at most 255 ids.
constexpr std::size_t kMaxTableEntries = 255;
}  // namespace

std::uint32_t chapter_milliseconds(double seconds) noexcept {
    const double ms = std::round(seconds * 1000.0);
    // The negated test also catches NaN, which would otherwise reach the cast; negatives and zero
    // give 0.
    if (!(ms > 0.0))
        return 0;
    // Rounding happens first, so 1.2345 s becomes round(1234.5) = 1235 ms, while anything from
    // 4294967295 ms up is held at the largest 32-bit value.
    if (ms >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(ms);
}

void write_chapter_tag(const std::string& mp3_path, const ChapterSequence& chapters) {
    if (chapters.empty())
        throw ChapterTagNotBuilt("can't create Tag from an empty ChapterSequence");
    // The second argument leaves the audio properties unread, since only the tag is rewritten.
    TagLib::MPEG::File file(mp3_path.c_str(), false);
    if (!file.isValid() || file.readOnly())
        throw std::runtime_error("unable to open '" + mp3_path + "' for tagging");
    // Passing true creates an ID3v2 tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);

    // A table of contents stores its number of entries in one byte. Up to 255
    // chapters it lists them itself; beyond that it lists ordered sub-tables
    // "TOC1", "TOC2", ... of at most 255 chapters each, so no entry is lost.
    const std::size_t count = chapters.chapters().size();
    // The ids run from `from` to `to` inclusive and are 1-based, so they match the "CH" ids given
    // to the chapter frames below.
    auto chapter_ids = [](std::size_t from, std::size_t to) {
        TagLib::ByteVectorList ids;
        for (std::size_t n = from; n <= to; ++n)
            ids.append(("CH" + std::to_string(n)).c_str());
        return ids;
    };
    TagLib::ByteVectorList top_entries;
    if (count <= kMaxTableEntries) {
        top_entries = chapter_ids(1, count);
    } else {
        // For example, 600 chapters give TOC1 with CH1...CH255, TOC2 with CH256...CH510 and TOC3
        // with CH511...CH600.
        for (std::size_t part = 0; part * kMaxTableEntries < count; ++part) {
            const std::string id = "TOC" + std::to_string(part + 1);
            top_entries.append(id.c_str());
            // Each sub-table is a non-top-level, ordered child of "TOC"; it is handed to the tag
            // with addFrame.
            auto* sub = new TagLib::ID3v2::TableOfContentsFrame(
                id.c_str(), chapter_ids(part * kMaxTableEntries + 1,
                                        std::min(count, (part + 1) * kMaxTableEntries)));
            sub->setIsTopLevel(false);
            sub->setIsOrdered(true);
            tag->addFrame(sub);
        }
    }
    auto* toc = new TagLib::ID3v2::TableOfContentsFrame("TOC", top_entries);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    tag->addFrame(toc);

    // Numbering follows the sequence order, which is the order the tables list, so each listed id
    // names exactly one chapter frame.
    std::size_t n = 0;
    for (const Chapter& chapter : chapters.chapters()) {
        auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF16);
        // The title is read from UTF-8 and stored in the frame as UTF-16.
        title->setText(TagLib::String(chapter.title, TagLib::String::UTF8));
        TagLib::ID3v2::FrameList embedded;
        embedded.append(title);
        const std::string id = "CH" + std::to_string(++n);
        // The two all-ones values leave the byte offsets unset, so a player positions chapters by
        // their times alone.
        auto* frame = new TagLib::ID3v2::ChapterFrame(
            id.c_str(), chapter_milliseconds(chapter.start_time),
            chapter_milliseconds(chapter.end_time), 0xFFFFFFFF, 0xFFFFFFFF, embedded);
        tag->addFrame(frame);
    }
    // Only the ID3v2 tag is written, as version 2.3; other tag types are stripped, and nothing is
    // copied into an ID3v1 tag.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                   TagLib::File::DoNotDuplicate)) {
        throw std::runtime_error("unable to write the ID3 tag to '" + mp3_path + "'");
    }
}

}  // namespace tolvik
