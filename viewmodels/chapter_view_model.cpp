// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_view_model.h"

#include "c_strings.h"
#include "dovren.h"

namespace quorvin::marnic {

ChapterViewModel::ChapterViewModel(DovrenController& controller, int chapter_id, QObject* parent)
    : QObject(parent), controller_(controller), chapterId_(chapter_id) {}

// Copies the title out of the engine on every read; nothing is cached. The helper is handed the
// matching release function for the engine's string.
QString ChapterViewModel::GetTitle() const {
    return q_string_from_owning_c_string(dovren_chapter_copy_title(&controller_, chapterId_),
                                         &dovren_c_string_release);
}
double ChapterViewModel::GetStartAt() const {
    return dovren_chapter_from_sec(&controller_, chapterId_);
}
bool ChapterViewModel::GetIsSelected() const {
    return dovren_chapter_is_selected(&controller_, chapterId_);
}

// The UTF-8 buffer outlives the engine call, so c_str() stays valid throughout. titleChanged is
// emitted here because no cached title exists to compare against.
void ChapterViewModel::changeTitle(const QString& title) {
    const std::string utf8 = to_utf8(title);
    dovren_chapter_set_title(&controller_, chapterId_, utf8.c_str());
    Q_EMIT titleChanged();
}

}  // namespace quorvin::marnic
