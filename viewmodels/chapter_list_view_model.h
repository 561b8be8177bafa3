/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "project_view_model.h"

namespace quorvin::marnic {

class ChapterViewModel;

// The project's chapter markers (role "chapter": the row's ChapterViewModel), in
// the model's order. Chapter commands are allowed while recording.
class ChapterListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(int numberOfChapters READ GetNumberOfChapters NOTIFY numberOfChaptersChanged)
    // Changes whenever a chapter is added, moved or removed: bindings on
    // nextChapterStart() read it to follow the others.
    Q_PROPERTY(int layoutRevision READ GetLayoutRevision NOTIFY layoutRevisionChanged)

public:
    enum Role { ChapterRole = Qt::UserRole + 1 };

    explicit ChapterListViewModel(QObject* parent = nullptr);
    ~ChapterListViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    int GetNumberOfChapters() const;
    int GetLayoutRevision() const { return layoutRevision_; }
    // Where the next chapter after this one starts (in seconds; of two at the same
    // time, the later added is next), or -1 when none follows.
    Q_INVOKABLE double nextChapterStart(int chapter_id) const;

    Q_INVOKABLE void shiftChapter(int chapter_id, double position);
    Q_INVOKABLE void selectChapter(int chapter_id);
    Q_INVOKABLE void deleteChapter(int chapter_id);
    Q_INVOKABLE void deselectChapter();
    // Adds a chapter; its marker opens its title for editing as it appears, so
    // that typing names it.
    Q_INVOKABLE void addChapterAt(double position);
    // True once for the chapter just added: its marker starts renaming.
    Q_INVOKABLE bool takeChapterToRename(int chapter_id);

public Q_SLOTS:
    void beginChaptersReset();
    void endChaptersReset();

Q_SIGNALS:
    void projectChanged();
    void numberOfChaptersChanged();
    void layoutRevisionChanged();

private:
    void ReloadChapterViewModels();

    QPointer<ProjectViewModel> project_;
    std::unordered_map<int, int> chapterIndexById_;
    std::vector<std::unique_ptr<ChapterViewModel>> chapters_;
    std::vector<QMetaObject::Connection> connections_;
    int chapterToRename_ = -1;
    int layoutRevision_ = 0;
};

}  // namespace quorvin::marnic
