/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "pause_shortener.h"

namespace quorvin::marnic {

class ProjectViewModel;

// Shorten Pauses as its dialog shows it (the QML property Project.pauses): the
// three settings, what they would do, and the command. Opening measures the mix
// once, on the session's thread; each change of a setting then plans again at
// once. The settings last while the application runs. Main thread only.
class PauseViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")
    // The mix stays under this (dBFS) ...
    Q_PROPERTY(double thresholdDb READ GetThresholdDb WRITE setThresholdDb NOTIFY settingsChanged)
    // ... for longer than this (seconds) ...
    Q_PROPERTY(double minSeconds READ GetMinSeconds WRITE setMinSeconds NOTIFY settingsChanged)
    // ... and is left this long (seconds, at most minSeconds).
    Q_PROPERTY(
        double targetSeconds READ GetTargetSeconds WRITE setTargetSeconds NOTIFY settingsChanged)
    Q_PROPERTY(double lowestThresholdDb READ GetLowestThresholdDb CONSTANT)
    Q_PROPERTY(double highestThresholdDb READ GetHighestThresholdDb CONSTANT)
    Q_PROPERTY(double shortestMinSeconds READ GetShortestMinSeconds CONSTANT)
    Q_PROPERTY(double longestMinSeconds READ GetLongestMinSeconds CONSTANT)
    // What the sliders go back to (two presses on a knob).
    Q_PROPERTY(double defaultThresholdDb READ GetDefaultThresholdDb CONSTANT)
    Q_PROPERTY(double defaultMinSeconds READ GetDefaultMinSeconds CONSTANT)
    Q_PROPERTY(double defaultTargetSeconds READ GetDefaultTargetSeconds CONSTANT)
    // The three settings as the dialog writes them ("−50 dBFS", "1.0 s").
    Q_PROPERTY(QString thresholdText READ GetThresholdText NOTIFY settingsChanged)
    Q_PROPERTY(QString minText READ GetMinText NOTIFY settingsChanged)
    Q_PROPERTY(QString targetText READ GetTargetText NOTIFY settingsChanged)
    // Whether the whole show or the time region is looked at.
    Q_PROPERTY(QString scopeText READ GetScopeText NOTIFY previewChanged)
    // While the mix is measured: 0 to 1; -1 otherwise.
    Q_PROPERTY(double progress READ GetProgress NOTIFY previewChanged)
    // What the settings would do: "23 pauses, 41.5 s shorter".
    Q_PROPERTY(QString preview READ GetPreview NOTIFY previewChanged)
    Q_PROPERTY(bool canApply READ GetCanApply NOTIFY previewChanged)

public:
    PauseViewModel(ProjectViewModel& project, DovrenController& controller,
                   TolvikAudioEngine& engine, morvane::session::OfflineEffects& effects);

    double GetThresholdDb() const { return settings_.threshold_db; }
    void setThresholdDb(double db);
    double GetMinSeconds() const { return settings_.min_seconds; }
    void setMinSeconds(double seconds);
    double GetTargetSeconds() const { return settings_.target_seconds; }
    void setTargetSeconds(double seconds);
    static double GetLowestThresholdDb() { return morvane::session::kPauseThresholdRange[0]; }
    static double GetHighestThresholdDb() { return morvane::session::kPauseThresholdRange[1]; }
    static double GetShortestMinSeconds() { return morvane::session::kPauseMinRange[0]; }
    static double GetLongestMinSeconds() { return morvane::session::kPauseMinRange[1]; }
    static double GetDefaultThresholdDb() { return morvane::session::PauseSettings{}.threshold_db; }
    static double GetDefaultMinSeconds() { return morvane::session::PauseSettings{}.min_seconds; }
    static double GetDefaultTargetSeconds() {
        return morvane::session::PauseSettings{}.target_seconds;
    }
    QString GetThresholdText() const;
    QString GetMinText() const;
    QString GetTargetText() const;
    QString GetScopeText() const;
    double GetProgress() const { return progress_; }
    QString GetPreview() const { return preview_; }
    bool GetCanApply() const { return canApply_; }

    // The dialog opens: measures the whole show, or [from, to) when `inRegion`.
    Q_INVOKABLE void measure(bool inRegion, double from, double to);
    // The dialog closes without cutting.
    Q_INVOKABLE void cancel();
    // Cuts the pauses the preview counts (one undo step) and says so in the footer.
    // False when nothing changed; the preview then says why.
    Q_INVOKABLE bool apply();

    // "23 pauses, 41.5 s shorter", or that there are none.
    static QString PreviewText(const morvane::session::PausePlan& plan,
                               const morvane::session::PauseSettings& settings);
    // The tick: progress, and the preview once the mix is measured.
    void Update();

Q_SIGNALS:
    void settingsChanged();
    void previewChanged();

private:
    void ChangeSettings(morvane::session::PauseSettings settings);
    void Replan();
    void SetPreview(double progress, QString preview, bool canApply);

    ProjectViewModel& project_;
    morvane::session::PauseShortener shortener_;
    morvane::session::PauseSettings settings_;
    bool inRegion_ = false;
    double from_ = 0.0;
    double to_ = 0.0;
    bool remeasure_ = false;
    int retries_ = 0;
    double progress_ = -1.0;
    QString preview_;
    bool canApply_ = false;
};

}  // namespace quorvin::marnic
