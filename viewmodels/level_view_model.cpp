// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_view_model.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "app_files.h"
#include "number_text.h"
#include "project_view_model.h"

namespace quorvin::marnic {

namespace {

// "−19" with a real minus sign, as the footer and the preferences say targets.
QString TargetText(double lufs) {
    return NumberText(lufs, 0);
}

}  // namespace

// Parented to the project, so it is deleted with it. The stored target is used only if it is still
// a level target, else the default set on the member stays; the two switches are taken as stored.
LevelViewModel::LevelViewModel(ProjectViewModel& project, DovrenController& controller,
                               TolvikAudioEngine& engine)
    : QObject(&project), project_(project), controller_(controller), leveller_(controller, engine) {
    const LevelSettings settings = read_level_settings();
    if (morvane::session::IsLevelTarget(settings.target_lufs))
        targetLufs_ = settings.target_lufs;
    levelOnImport_ = settings.on_import;
    levelOnRecord_ = settings.on_record;
}

// Same order as kLevelTargets, as targetNames and targetIndex use, so index i of each list refers
// to the same target.
QVariantList LevelViewModel::GetTargets() const {
    QVariantList targets;
    for (const double target : morvane::session::kLevelTargets)
        targets.append(target);
    return targets;
}

QStringList LevelViewModel::GetTargetNames() const {
    QStringList names;
    for (const double target : morvane::session::kLevelTargets)
        names.append(TargetText(target) + QStringLiteral(" LUFS"));
    return names;
}

int LevelViewModel::GetTargetIndex() const {
    const auto& targets = morvane::session::kLevelTargets;
    // An exact compare of doubles; the answer is -1 when no listed target equals targetLufs_.
    const auto* found = std::find(std::begin(targets), std::end(targets), targetLufs_);
    return found == std::end(targets) ? -1 : static_cast<int>(found - std::begin(targets));
}

void LevelViewModel::setTargetIndex(int index) {
    const auto& targets = morvane::session::kLevelTargets;
    // An index outside the list is ignored with no signal, so the menu keeps showing the old
    // choice.
    if (index >= 0 && index < static_cast<int>(std::size(targets)))
        setTargetLufs(targets[static_cast<std::size_t>(index)]);
}

void LevelViewModel::setTargetLufs(double lufs) {
    // Values that are not level targets, and the current one, are ignored; each real change is
    // stored before settingsChanged is emitted.
    if (!morvane::session::IsLevelTarget(lufs) || lufs == targetLufs_)
        return;
    targetLufs_ = lufs;
    Store();
    Q_EMIT settingsChanged();
}

void LevelViewModel::setLevelOnImport(bool on) {
    if (on == levelOnImport_)
        return;
    levelOnImport_ = on;
    Store();
    Q_EMIT settingsChanged();
}

void LevelViewModel::setLevelOnRecord(bool on) {
    if (on == levelOnRecord_)
        return;
    levelOnRecord_ = on;
    Store();
    Q_EMIT settingsChanged();
}

void LevelViewModel::Store() const {
    // A write failure only warns: the new choice still holds until the application ends.
    if (!write_level_settings({targetLufs_, levelOnImport_, levelOnRecord_})) {
        Q_EMIT project_.promptMessageOccurred(
            PromptMessageType::Warn,
            QStringLiteral("The levelling choices could not be kept for the next start."));
    }
}

void LevelViewModel::levelClips() {
    // Refused silently while a take is being recorded. ClipsToLevel picks the clips, and
    // asked=true makes every ending be said.
    if (project_.GetIsRecording())
        return;
    Start(morvane::session::ClipsToLevel(controller_), true);
}

void LevelViewModel::cancel() {
    // The queue is cleared first, so the next Update does not start queued clips right after the
    // cancel.
    queued_.clear();
    leveller_.Cancel();
}

void LevelViewModel::LevelImported(std::uint64_t clip_id) {
    // The switch is read when the clip arrives: turning it on later does not level files imported
    // before.
    if (levelOnImport_)
        queued_.push_back(clip_id);
}

void LevelViewModel::LevelRecorded(const std::vector<std::uint64_t>& clip_ids) {
    if (levelOnRecord_)
        queued_.insert(queued_.end(), clip_ids.begin(), clip_ids.end());
}

void LevelViewModel::Start(const std::vector<std::uint64_t>& clip_ids, bool asked) {
    // A request that arrives while a levelling runs is dropped, not queued; only a user's request
    // is told so.
    if (leveller_.Running()) {
        if (asked) {
            Q_EMIT project_.promptMessageOccurred(PromptMessageType::TransientInfo,
                                                  QStringLiteral("Clips are being levelled."));
        }
        return;
    }
    if (const std::optional<std::string> refused = leveller_.Start(clip_ids, targetLufs_)) {
        if (asked) {
            Q_EMIT project_.promptMessageOccurred(PromptMessageType::Warn,
                                                  QStringLiteral("Clips could not be levelled: %1.")
                                                      .arg(QString::fromStdString(*refused)));
        }
        return;
    }
    // asked_ is set only once the start succeeded, so it always describes the levelling under way.
    asked_ = asked;
    SetProgress(0.0);
}

void LevelViewModel::Update() {
    if (leveller_.Running()) {
        // Poll gives a result once the levelling has ended; progress goes back to -1 first, so the
        // bar is hidden when the message comes.
        if (std::optional<morvane::session::LevelResult> result = leveller_.Poll()) {
            SetProgress(-1.0);
            Finished(*result);
        } else {
            // A negative progress from the leveller is shown as 0, so the bar never reads as idle
            // while it runs.
            SetProgress(leveller_.Progress() < 0.0 ? 0.0 : leveller_.Progress());
        }
        return;
    }
    // Queued clips wait for their files to be read whole and for the take to end.
    if (queued_.empty() || project_.GetSession().ReadingAudio() || project_.GetIsRecording())
        return;
    std::vector<std::uint64_t> clips;
    // The swap empties queued_: clips that arrive during this levelling wait for a later tick.
    clips.swap(queued_);
    // Clips deleted since are passed over rather than refusing the rest.
    std::erase_if(clips, [this](std::uint64_t clip) {
        // Only whether the source id is null matters; the string is released at once and never
        // read.
        char* source = dovren_clip_get_source_audio_id(&controller_, clip);
        dovren_c_string_release(source);
        return source == nullptr;
    });
    if (!clips.empty())
        Start(clips, false);
}

void LevelViewModel::Finished(const morvane::session::LevelResult& result) {
    if (std::holds_alternative<morvane::session::LevelCancelled>(result)) {
        Q_EMIT project_.promptMessageOccurred(PromptMessageType::TransientInfo,
                                              QStringLiteral("Levelling cancelled."));
        return;
    }
    if (const auto* failed = std::get_if<morvane::session::LevelFailed>(&result)) {
        Q_EMIT project_.promptMessageOccurred(PromptMessageType::Warn,
                                              QStringLiteral("Clips could not be levelled: %1.")
                                                  .arg(QString::fromStdString(failed->reason)));
        return;
    }
    const auto& levelled = std::get<morvane::session::Levelled>(result);
    if (levelled.changed > 0) {
        // When a clip changed, the clip lists are reloaded and the undo state is read again, so
        // the new gains and the edit show.
        Q_EMIT project_.clipsWillReload({});
        Q_EMIT project_.clipsDidReload({});
        project_.RefreshUndoState();
    }
    const QString message =
        QString::fromStdString(morvane::session::SummariseLevelled(levelled, targetLufs_));
    // An automatic levelling that changed nothing says nothing; one the user asked for is always
    // reported.
    if (asked_ || levelled.changed > 0)
        Q_EMIT project_.promptMessageOccurred(PromptMessageType::Info, message);
}

void LevelViewModel::SetProgress(double progress) {
    // Same value, no signal: Update sets the progress on every tick.
    if (progress == progress_)
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

}  // namespace quorvin::marnic
