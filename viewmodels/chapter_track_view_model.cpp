// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_track_view_model.h"

#include "chapter_view_model.h"

namespace quorvin::marnic {

ChapterTrackViewModel::ChapterTrackViewModel(QObject* parent) : QObject(parent) {}

// Emits only when the list actually changes, so assigning the same list again sends no
// chapterListChanged.
void ChapterTrackViewModel::SetChapterList(ChapterListViewModel* chapter_list) {
    if (chapterList_ == chapter_list)
        return;
    chapterList_ = chapter_list;
    Q_EMIT chapterListChanged();
}

// Reads the row's item through the list's public "chapter" role. It does not check chapterList_,
// so callers must. qobject_cast turns anything that is not a ChapterViewModel into null.
ChapterViewModel* ChapterTrackViewModel::ChapterAt(int row) const {
    const QVariant value =
        chapterList_->data(chapterList_->index(row), ChapterListViewModel::ChapterRole);
    return qobject_cast<ChapterViewModel*>(value.value<QObject*>());
}

void ChapterTrackViewModel::finishRenaming(int chapter_id, const QString& text) {
    if (!chapterList_)
        return;
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        chapterList_->deleteChapter(chapter_id);
        return;
    }
    // Linear search by id over the list's rows. When no row has the id, the rename ends without
    // any change.
    for (int row = 0; row < chapterList_->rowCount(); ++row) {
        ChapterViewModel* chapter = ChapterAt(row);
        if (chapter != nullptr && chapter->GetChapterId() == chapter_id) {
            // Compares against the trimmed text, so " Intro " over "Intro" stores nothing.
            if (chapter->GetTitle() != title)
                chapter->changeTitle(title);
            return;
        }
    }
}

}  // namespace quorvin::marnic
