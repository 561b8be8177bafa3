// SPDX-License-Identifier: GPL-3.0-or-later
#include "pause_view_model.h"

#include <algorithm>
#include <cmath>

#include "number_text.h"
#include "project_view_model.h"

namespace quorvin::marnic {

namespace {

// Seconds as the dialog and the footer say them: "41.5 s", and from a minute on
// "50 min 18.7 s", as a long show's cuts add up to minutes.
QString Seconds(double seconds) {
    // The value is rounded to tenths before the minute test, so the split works on the figure that
    // is shown: 59.96 rounds to 60.0 and reads "1 min 0.0 s", not "60.0 s".
    const double tenths = std::round(seconds * 10.0) / 10.0;
    if (tenths < 60.0)
        return QStringLiteral("%1 s").arg(tenths, 0, 'f', 1);
    // Example: 3018.7 gives 50 whole minutes and a remainder of 18.7, which reads "50 min 18.7 s".
    const double minutes = std::floor(tenths / 60.0);
    return QStringLiteral("%1 min %2 s")
        .arg(minutes, 0, 'f', 0)
        .arg(tenths - minutes * 60.0, 0, 'f', 1);
}

QString Pauses(std::size_t count) {
    return CountText(count, QStringLiteral("pause"), QStringLiteral("pauses"));
}

}  // namespace

// The project is held by reference, so it must outlive this object; the shortener gets the
// controller, engine and effects.
PauseViewModel::PauseViewModel(ProjectViewModel& project, DovrenController& controller,
                               TolvikAudioEngine& engine, morvane::session::OfflineEffects& effects)
    : project_(project), shortener_(controller, engine, effects) {}

// Each setter copies all three settings, changes one field and passes the whole set on, so
// clamping and the no-change test see the three together.
void PauseViewModel::setThresholdDb(double db) {
    auto settings = settings_;
    settings.threshold_db = db;
    ChangeSettings(settings);
}

void PauseViewModel::setMinSeconds(double seconds) {
    auto settings = settings_;
    settings.min_seconds = seconds;
    ChangeSettings(settings);
}

void PauseViewModel::setTargetSeconds(double seconds) {
    auto settings = settings_;
    settings.target_seconds = seconds;
    ChangeSettings(settings);
}

// The check runs on the clamped values: a slider pushed past its range that clamps back to the
// stored value emits nothing and does not plan again. settings_ is stored before Replan because
// Replan reads it.
void PauseViewModel::ChangeSettings(morvane::session::PauseSettings settings) {
    // The target follows the minimum down, so that a pause is never lengthened.
    settings = morvane::session::Clamped(settings);
    if (settings.threshold_db == settings_.threshold_db &&
        settings.min_seconds == settings_.min_seconds &&
        settings.target_seconds == settings_.target_seconds)
        return;
    settings_ = settings;
    Q_EMIT settingsChanged();
    Replan();
}

QString PauseViewModel::GetThresholdText() const {
    return NumberText(settings_.threshold_db, 0) + QStringLiteral(" dBFS");
}

QString PauseViewModel::GetMinText() const {
    return Seconds(settings_.min_seconds);
}

QString PauseViewModel::GetTargetText() const {
    return Seconds(settings_.target_seconds);
}

QString PauseViewModel::GetScopeText() const {
    return inRegion_ ? QStringLiteral("In the time region, on every track that is not muted.")
                     : QStringLiteral("In the whole show, on every track that is not muted.");
}

// With no pauses it names the minimum; otherwise 23 pauses that remove 41.5 s read "23 pauses,
// 41.5 s shorter".
QString PauseViewModel::PreviewText(const morvane::session::PausePlan& plan,
                                    const morvane::session::PauseSettings& settings) {
    const std::size_t count = plan.pauses.size();
    if (count == 0)
        return QStringLiteral("No pauses longer than %1.").arg(Seconds(settings.min_seconds));
    return QStringLiteral("%1, %2 shorter").arg(Pauses(count), Seconds(plan.removed_seconds));
}

// A region with `to` not after `from` falls back to the whole show. The bounds are kept so Update
// can repeat the same measurement. The retry count is reset only when the dialog asks; a
// measurement repeated by Update keeps it. A returned string is the shortener's reason for
// refusing.
void PauseViewModel::measure(bool inRegion, double from, double to) {
    inRegion_ = inRegion && to > from;
    from_ = from;
    to_ = to;
    if (!remeasure_)
        retries_ = 0;  // asked for, not measured again
    remeasure_ = false;
    if (const std::optional<std::string> refused =
            inRegion_ ? shortener_.Measure(from, to) : shortener_.Measure()) {
        SetPreview(-1.0,
                   QStringLiteral("Nothing to shorten: %1.").arg(QString::fromStdString(*refused)),
                   false);
        return;
    }
    // Progress 0 starts the bar; Update moves it on.
    SetPreview(0.0, QStringLiteral("Listening to the mix…"), false);
}

// Clearing remeasure_ stops Update from starting a pending measurement again. The empty preview
// also keeps Replan's "show changed" message from appearing later.
void PauseViewModel::cancel() {
    remeasure_ = false;
    shortener_.Cancel();
    SetPreview(-1.0, {}, false);
}

// The will/did reload signals bracket Apply on both outcomes, so views of chapters and clips
// re-read them even when nothing was cut. The undo state is refreshed only after a cut.
bool PauseViewModel::apply() {
    if (project_.GetIsRecording())
        return false;
    Q_EMIT project_.chaptersWillReload();
    Q_EMIT project_.clipsWillReload({});
    const morvane::session::PauseShortener::Applied applied = shortener_.Apply(settings_);
    Q_EMIT project_.chaptersDidReload();
    Q_EMIT project_.clipsDidReload({});
    if (!applied.plan) {
        SetPreview(
            -1.0,
            QStringLiteral("Nothing was cut: %1.").arg(QString::fromStdString(applied.refused)),
            false);
        return false;
    }
    project_.RefreshUndoState();
    Q_EMIT project_.promptMessageOccurred(
        PromptMessageType::Info,
        QStringLiteral("Shortened %1: the show is %2 shorter.")
            .arg(Pauses(applied.plan->pauses.size()), Seconds(applied.plan->removed_seconds)));
    SetPreview(-1.0, {}, false);
    return true;
}

// A pending re-measure is handled before anything else, and only once the session has stopped
// reading audio.
void PauseViewModel::Update() {
    // A file still being read when the dialog opened: measured again once it is whole.
    if (remeasure_ && !project_.GetSession().ReadingAudio())
        return measure(inRegion_, from_, to_);
    if (!shortener_.Measuring())
        return;
    // A true Poll means the measurement finished, so the preview is planned.
    if (shortener_.Poll())
        return Replan();
    // The measurement ended without a result.
    if (!shortener_.Measuring()) {
        // Audio that was still being read is measured again once it is whole (or at
        // once, when it became whole meanwhile); audio that stays unread is said.
        const bool unread = !shortener_.Failure().empty();
        const bool reading = project_.GetSession().ReadingAudio();
        // Trace: the audio is unread and the session is not reading, with retries_ at 0, so
        // remeasure_ is set and retries_ becomes 1. The next tick measures at once and keeps
        // retries_. If that run fails the same way, retries_ is 1, so the unread message is shown
        // instead. While the session is still reading, the count does not grow.
        remeasure_ = unread && (reading || retries_ < 1);
        if (remeasure_ && !reading)
            ++retries_;
        SetPreview(
            -1.0,
            remeasure_ ? QStringLiteral("Waiting for the audio to be read…")
            : unread ? QStringLiteral("Nothing to shorten: a clip's audio could not be read whole.")
                     : QStringLiteral("The mix could not be measured."),
            false);
        return;
    }
    // Still measuring: the progress is kept at 0 or above, so it never reads as the -1 of "not
    // measuring". The preview text is left as it is.
    SetPreview(std::max(shortener_.Progress(), 0.0), preview_, false);
}

// A plan with no value means the shortener cannot plan the current show. The message for that
// appears only if a preview is on screen, so after cancel or apply, which empty the preview, it
// stays silent.
void PauseViewModel::Replan() {
    if (shortener_.Measuring())
        return;  // the preview comes once the mix is measured
    const std::optional<morvane::session::PausePlan> plan = shortener_.Plan(settings_);
    if (!plan) {
        if (!preview_.isEmpty())
            SetPreview(-1.0, QStringLiteral("The show changed: open Shorten Pauses again."), false);
        return;
    }
    // Cutting is offered only when at least one pause would go.
    SetPreview(-1.0, PreviewText(*plan, settings_), !plan->pauses.empty());
}

// One signal covers all three values. Identical calls return early, so the per-tick calls with an
// unchanged progress do not re-evaluate the dialog's bindings.
void PauseViewModel::SetPreview(double progress, QString preview, bool canApply) {
    if (progress == progress_ && preview == preview_ && canApply == canApply_)
        return;
    progress_ = progress;
    preview_ = std::move(preview);
    canApply_ = canApply;
    Q_EMIT previewChanged();
}

}  // namespace quorvin::marnic
