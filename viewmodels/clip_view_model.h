/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "dovren.h"

namespace quorvin::marnic {

// One clip, read from the model whenever QML reads a property. Times in seconds.
class ClipViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(int clipId READ GetClipId NOTIFY clipIdChanged)
    Q_PROPERTY(QString sourceAudioId READ GetSourceAudioId NOTIFY sourceAudioIdChanged)
    Q_PROPERTY(
        double sourceAudioDuration READ GetSourceAudioDuration NOTIFY sourceAudioDurationChanged)
    Q_PROPERTY(double sourceRegionStart READ GetSourceRegionStart NOTIFY sourceRegionStartChanged)
    Q_PROPERTY(double sourceRegionEnd READ GetSourceRegionEnd NOTIFY sourceRegionEndChanged)
    Q_PROPERTY(double trackRegionStart READ GetTrackRegionStart NOTIFY trackRegionStartChanged)
    Q_PROPERTY(double trackRegionEnd READ GetTrackRegionEnd NOTIFY trackRegionEndChanged)
    Q_PROPERTY(double fadeInDuration READ GetFadeInDuration NOTIFY fadeInDurationChanged)
    Q_PROPERTY(double fadeOutDuration READ GetFadeOutDuration NOTIFY fadeOutDurationChanged)
    // The clip's own gain in dB, -60 ... +24, and as the user reads it.
    Q_PROPERTY(double gainDb READ GetGainDb NOTIFY gainDbChanged)
    Q_PROPERTY(QString gainText READ GetGainText NOTIFY gainDbChanged)
    Q_PROPERTY(bool isSelected READ GetIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool isRecording READ GetIsRecording NOTIFY isRecordingChanged)
    // Its file's name, and what the device dropped while it was recorded.
    Q_PROPERTY(QString toolTip READ GetToolTip NOTIFY isRecordingChanged)

public:
    ClipViewModel(DovrenController& controller, int clip_id, QObject* parent = nullptr);

    int GetClipId() const { return clipId_; }
    QString GetSourceAudioId() const;
    double GetSourceAudioDuration() const;
    double GetSourceRegionStart() const;
    double GetSourceRegionEnd() const;
    double GetTrackRegionStart() const;
    double GetTrackRegionEnd() const;
    double GetFadeInDuration() const;
    double GetFadeOutDuration() const;
    double GetGainDb() const;
    QString GetGainText() const;
    bool GetIsSelected() const;
    bool GetIsRecording() const;
    QString GetToolTip() const;

    // Tells QML what changed in the model since it was last told (everything but the
    // id, the source and its duration can). Answers whether the clip's place on its
    // track changed, for a list that filters by place.
    Q_INVOKABLE bool update();
    Q_INVOKABLE void adjustFadeIn(double duration);
    Q_INVOKABLE void resetFadeIn();
    Q_INVOKABLE void adjustFadeOut(double duration);
    Q_INVOKABLE void resetFadeOut();
    // For the gain handle: where the line of a gain is drawn (0 top to 1 bottom of
    // the waveform), what a drag makes of it, and its text while dragging.
    Q_INVOKABLE double gainLinePosition(double gainDb) const;
    Q_INVOKABLE double draggedGainDb(double startDb, double coarsePixelsUp,
                                     double finePixelsUp) const;
    Q_INVOKABLE QString gainDbText(double gainDb) const;

Q_SIGNALS:
    void clipIdChanged();
    void sourceAudioIdChanged();
    void sourceAudioDurationChanged();
    void sourceRegionStartChanged();
    void sourceRegionEndChanged();
    void trackRegionStartChanged();
    void trackRegionEndChanged();
    void fadeInDurationChanged();
    void fadeOutDurationChanged();
    void gainDbChanged();
    void isSelectedChanged();
    void isRecordingChanged();
    // More of the clip's source audio was loaded or recorded: its waveform is
    // drawn again.
    void audioUpdated();

private:
    DovrenController& controller_;
    int clipId_;
    // A clip keeps its source for life; asked for often (every buffer report).
    QString sourceAudioId_;
    // What QML was last told. A lane of thousands of clips refreshes every clip
    // after an edit; most did not change, and their items then evaluate nothing.
    DovrenClipState shown_;
};

}  // namespace quorvin::marnic
