/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <vector>

#include "clip_leveller.h"

namespace quorvin::marnic {

class ProjectViewModel;

// Level Clips as the window shows it (the QML property Project.leveller): the
// command, the footer's progress and its Cancel, the loudness target and whether
// imported files and finished takes are levelled by themselves. The measuring is
// the session's ClipLeveller, on a thread of its own; how it ended is said in the
// footer. Main thread only.
class LevelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")
    // 0 to 1 while clips are measured, -1 otherwise.
    Q_PROPERTY(double progress READ GetProgress NOTIFY progressChanged)
    // The loudness clips are levelled to, in LUFS: one of `targets`. Kept for the
    // next starts, as are the two switches below.
    Q_PROPERTY(double targetLufs READ GetTargetLufs WRITE setTargetLufs NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList targets READ GetTargets CONSTANT)
    // The same for the preferences' menu: the targets as it lists them ("−19
    // LUFS") and which of them is chosen.
    Q_PROPERTY(QStringList targetNames READ GetTargetNames CONSTANT)
    Q_PROPERTY(int targetIndex READ GetTargetIndex WRITE setTargetIndex NOTIFY settingsChanged)
    Q_PROPERTY(
        bool levelOnImport READ GetLevelOnImport WRITE setLevelOnImport NOTIFY settingsChanged)
    Q_PROPERTY(
        bool levelOnRecord READ GetLevelOnRecord WRITE setLevelOnRecord NOTIFY settingsChanged)

public:
    LevelViewModel(ProjectViewModel& project, DovrenController& controller,
                   TolvikAudioEngine& engine);

    double GetProgress() const { return progress_; }
    double GetTargetLufs() const { return targetLufs_; }
    void setTargetLufs(double lufs);
    QVariantList GetTargets() const;
    QStringList GetTargetNames() const;
    int GetTargetIndex() const;
    void setTargetIndex(int index);
    bool GetLevelOnImport() const { return levelOnImport_; }
    void setLevelOnImport(bool on);
    bool GetLevelOnRecord() const { return levelOnRecord_; }
    void setLevelOnRecord(bool on);

    // The selected clips, or every clip when none is selected.
    Q_INVOKABLE void levelClips();
    Q_INVOKABLE void cancel();

    // Clips to level once their audio is read and nothing else is being levelled
    // (an imported file, a finished take), when the user asked for it.
    void LevelImported(std::uint64_t clip_id);
    void LevelRecorded(const std::vector<std::uint64_t>& clip_ids);
    // The tick: progress, the result of a levelling that finished, queued clips.
    void Update();

Q_SIGNALS:
    void progressChanged();
    void settingsChanged();

private:
    void Start(const std::vector<std::uint64_t>& clip_ids, bool asked);
    void Finished(const morvane::session::LevelResult& result);
    void SetProgress(double progress);
    void Store() const;

    ProjectViewModel& project_;
    DovrenController& controller_;
    morvane::session::ClipLeveller leveller_;
    double progress_ = -1.0;
    double targetLufs_ = morvane::session::kDefaultLevelTarget;
    bool levelOnImport_ = false;
    bool levelOnRecord_ = false;
    // The levelling under way was asked for by the user (not an import or a take),
    // so an ending with nothing to do is said too.
    bool asked_ = false;
    std::vector<std::uint64_t> queued_;
};

}  // namespace quorvin::marnic
