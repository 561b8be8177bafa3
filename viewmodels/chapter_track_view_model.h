/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "chapter_list_view_model.h"

namespace quorvin::marnic {

class ChapterViewModel;

// What the chapter track decides beyond a single command of its chapter list:
// which chapter a project-wide "delete the selected chapter" means, and what an
// in-place rename does when it ends. Main thread only.
class ChapterTrackViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ChapterListViewModel* chapterList READ GetChapterList WRITE
                   SetChapterList NOTIFY chapterListChanged)

public:
    explicit ChapterTrackViewModel(QObject* parent = nullptr);

    ChapterListViewModel* GetChapterList() const { return chapterList_; }
    void SetChapterList(ChapterListViewModel* chapter_list);

    // Ends a rename with the edited text: a title that is empty once trimmed
    // deletes the chapter (a chapter without a title would export as an empty
    // tag); a trimmed title that differs from the current one is stored; an
    // unchanged one leaves the history alone.
    Q_INVOKABLE void finishRenaming(int chapter_id, const QString& text);

Q_SIGNALS:
    void chapterListChanged();

private:
    ChapterViewModel* ChapterAt(int row) const;

    QPointer<ChapterListViewModel> chapterList_;
};

}  // namespace quorvin::marnic
