// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_list_view_model.h"

#include <algorithm>
#include <iterator>

#include "chapter_view_model.h"
#include "dovren.h"
#include "project_view_model.h"
#include "retire_later.h"

namespace quorvin::marnic {

// The bucket count grows once the map holds more entries than buckets.
ChapterListViewModel::ChapterListViewModel(QObject* parent) : QAbstractListModel(parent) {
    chapterIndexById_.max_load_factor(1.0f);
}

ChapterListViewModel::~ChapterListViewModel() = default;

// The count comes from the controller rather than from chapters_; data() checks rows against
// chapters_.
int ChapterListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetNumberOfChapters();
}

// The row's view model is returned as a QObject*; chapters_ keeps ownership of it.
QVariant ChapterListViewModel::data(const QModelIndex& index, int role) const {
    if (role != ChapterRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= chapters_.size()) {
        return {};
    }
    return QVariant::fromValue(
        static_cast<QObject*>(chapters_[static_cast<std::size_t>(index.row())].get()));
}

QHash<int, QByteArray> ChapterListViewModel::roleNames() const {
    return {{ChapterRole, "chapter"}};
}

// Without a project there are no chapters.
int ChapterListViewModel::GetNumberOfChapters() const {
    return project_ ? static_cast<int>(dovren_controller_get_number_of_chapters(
                          &project_->GetDataModelController()))
                    : 0;
}

// Connections to the previous project are dropped first, so its signals no longer reach this list.
void ChapterListViewModel::SetProject(ProjectViewModel* project) {
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    project_ = project;
    if (project != nullptr) {
        // The project's will/did reload signals bracket its reload with beginResetModel and
        // endResetModel, so views never read half-reloaded rows.
        connections_.push_back(connect(project, &ProjectViewModel::chaptersWillReload, this,
                                       &ChapterListViewModel::beginChaptersReset));
        connections_.push_back(connect(project, &ProjectViewModel::chaptersDidReload, this,
                                       &ChapterListViewModel::endChaptersReset));
        // Selecting a clip or a track deselects the chapter, from elsewhere.
        connections_.push_back(
            connect(project, &ProjectViewModel::hasSelectedChaptersChanged, this, [this] {
                // Every chapter re-announces its selection, since any of them may have changed.
                for (const auto& chapter : chapters_)
                    Q_EMIT chapter->isSelectedChanged();
            }));
    }
    Q_EMIT projectChanged();
    // The project may already hold chapters (a list made after a project was opened).
    beginResetModel();
    ReloadChapterViewModels();
    endResetModel();
}

// It must be followed by endChaptersReset, which finishes the reset.
void ChapterListViewModel::beginChaptersReset() {
    beginResetModel();
}

void ChapterListViewModel::endChaptersReset() {
    ReloadChapterViewModels();
    endResetModel();
}

// The old view models go to retire_later instead of being destroyed here, and the id-to-row map is
// rebuilt from the controller's order; layoutRevision_ moves on every reload.
void ChapterListViewModel::ReloadChapterViewModels() {
    retire_later(chapters_);
    chapterIndexById_.clear();
    if (!project_)
        return;
    DovrenController& controller = project_->GetDataModelController();
    const std::uint64_t count = dovren_controller_get_number_of_chapters(&controller);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Controller ids are narrowed to int, the form the QML-facing methods take.
        const auto id = static_cast<int>(dovren_controller_get_chapter_id_at_index(&controller, i));
        chapters_.push_back(std::make_unique<ChapterViewModel>(controller, id));
        chapterIndexById_[id] = static_cast<int>(i);
    }
    Q_EMIT numberOfChaptersChanged();
    ++layoutRevision_;
    Q_EMIT layoutRevisionChanged();
}

// The new chapter's id is found by comparing the sorted ids before and after the add: before
// {1,3}, after {1,2,3} gives {2}, which becomes the chapter to rename.
void ChapterListViewModel::addChapterAt(double position) {
    if (!project_)
        return;
    DovrenController& controller = project_->GetDataModelController();
    const auto ids = [&controller] {
        std::vector<std::uint64_t> list;
        const std::uint64_t count = dovren_controller_get_number_of_chapters(&controller);
        for (std::uint64_t i = 0; i < count; ++i)
            list.push_back(dovren_controller_get_chapter_id_at_index(&controller, i));
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<std::uint64_t> before = ids();
    dovren_controller_add_chapter(&controller, position);
    const std::vector<std::uint64_t> after = ids();
    std::vector<std::uint64_t> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    // If no id appeared, nothing is marked for renaming.
    chapterToRename_ = added.empty() ? -1 : static_cast<int>(added.front());
    beginResetModel();
    ReloadChapterViewModels();
    endResetModel();
}

// The rename is handed out once: only a matching id gets true, and the mark is cleared.
bool ChapterListViewModel::takeChapterToRename(int chapter_id) {
    if (chapter_id < 0 || chapter_id != chapterToRename_)
        return false;
    chapterToRename_ = -1;
    return true;
}

void ChapterListViewModel::deleteChapter(int chapter_id) {
    if (!project_)
        return;
    // Deleting changes the rows, so it sits inside a model reset.
    beginResetModel();
    dovren_controller_delete_chapter(&project_->GetDataModelController(),
                                     static_cast<std::uint64_t>(chapter_id));
    ReloadChapterViewModels();
    endResetModel();
}

// Selecting a chapter also deselects every clip, and the signal makes each chapter refresh its
// selection state.
void ChapterListViewModel::selectChapter(int chapter_id) {
    if (!project_)
        return;
    dovren_controller_select_chapter(&project_->GetDataModelController(),
                                     static_cast<std::uint64_t>(chapter_id));
    project_->deselectAllClips();
    Q_EMIT project_->hasSelectedChaptersChanged();
}

void ChapterListViewModel::deselectChapter() {
    if (project_)
        project_->deselectChapter();
}

// Unknown ids are ignored. Only the moved chapter's start is announced and the layout revision
// bumped; there is no reset, so row order stays as it was.
void ChapterListViewModel::shiftChapter(int chapter_id, double position) {
    if (!project_)
        return;
    const auto found = chapterIndexById_.find(chapter_id);
    if (found == chapterIndexById_.end())
        return;
    dovren_controller_shift_chapter(&project_->GetDataModelController(),
                                    static_cast<std::uint64_t>(chapter_id), position);
    Q_EMIT chapters_[static_cast<std::size_t>(found->second)]->startAtChanged();
    ++layoutRevision_;
    Q_EMIT layoutRevisionChanged();
}

// This finds the smallest start after this chapter's start, with equal starts ordered by id. With
// starts id1=10, id2=10 and id3=20, id1 gives 10 and id2 gives 20. An unknown id or the last
// chapter gives -1.
double ChapterListViewModel::nextChapterStart(int chapter_id) const {
    const auto found = chapterIndexById_.find(chapter_id);
    if (found == chapterIndexById_.end())
        return -1.0;
    const double start = chapters_[static_cast<std::size_t>(found->second)]->GetStartAt();
    double next = -1.0;
    for (const auto& chapter : chapters_) {
        const double other = chapter->GetStartAt();
        const bool after =
            other > start || (other == start && chapter->GetChapterId() > chapter_id);
        if (after && (next < 0.0 || other < next))
            next = other;
    }
    return next;
}

}  // namespace quorvin::marnic
