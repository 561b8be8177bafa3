/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "plugin_slot_data_adaptor.h"

struct DovrenController;

namespace quorvin::marnic {

class ProjectViewModel;

// One track's header and lane: reads everything from the model or the engine when
// QML asks. Never updated in place: the track list makes new ones whenever the
// tracks change, so only the id and the position are kept.
// The base is named in full so that the QML tools, which read moc's output, find it.
class TrackViewModel : public quorvin::marnic::PluginSlotDataAdaptor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(int trackId READ GetTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(QString name READ GetName NOTIFY nameChanged)
    Q_PROPERTY(bool isSelected READ GetIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(
        bool isArmedForRecording READ GetIsArmedForRecording NOTIFY isArmedForRecordingChanged)
    Q_PROPERTY(bool isSolo READ GetIsSolo NOTIFY isSoloChanged)
    Q_PROPERTY(bool isMute READ GetIsMute NOTIFY isMuteChanged)
    Q_PROPERTY(double inputGain READ GetInputGain NOTIFY inputGainChanged)
    Q_PROPERTY(double outputGain READ GetOutputGain NOTIFY outputGainChanged)
    Q_PROPERTY(int outputChannelCount READ GetOutputChannelCount NOTIFY outputChannelCountChanged)
    Q_PROPERTY(
        float outputLevelLeftPeak READ GetOutputLevelLeftPeak NOTIFY outputLevelLeftPeakChanged)
    Q_PROPERTY(
        float outputLevelRightPeak READ GetOutputLevelRightPeak NOTIFY outputLevelRightPeakChanged)
    Q_PROPERTY(float outputLevelLeftAvg READ GetOutputLevelLeftAvg NOTIFY outputLevelLeftAvgChanged)
    Q_PROPERTY(
        float outputLevelRightAvg READ GetOutputLevelRightAvg NOTIFY outputLevelRightAvgChanged)

public:
    TrackViewModel(ProjectViewModel* project, int track_id, std::uint64_t index,
                   QObject* parent = nullptr);

    ProjectViewModel* GetProject() const override { return project_; }
    int GetTrackIdForPluginSlot() const override { return trackId_; }

    int GetTrackId() const { return trackId_; }
    std::uint64_t GetIndex() const { return index_; }
    QString GetName() const;
    bool GetIsSelected() const;
    bool GetIsArmedForRecording() const;
    bool GetIsSolo() const;
    bool GetIsMute() const;
    double GetInputGain() const;
    double GetOutputGain() const;
    int GetOutputChannelCount() const;
    float GetOutputLevelLeftPeak() const;
    float GetOutputLevelRightPeak() const;
    float GetOutputLevelLeftAvg() const;
    float GetOutputLevelRightAvg() const;

    Q_INVOKABLE void setInputGain(double gain);
    Q_INVOKABLE void setOutputGain(double gain);

Q_SIGNALS:
    void trackIdChanged();
    void nameChanged();
    void isSelectedChanged();
    void isArmedForRecordingChanged();
    void isSoloChanged();
    void isMuteChanged();
    void inputGainChanged();
    void outputGainChanged();
    void outputChannelCountChanged();
    void outputLevelLeftPeakChanged();
    void outputLevelRightPeakChanged();
    void outputLevelLeftAvgChanged();
    void outputLevelRightAvgChanged();

private:
    ProjectViewModel* project_;
    int trackId_;
    std::uint64_t index_;
};

}  // namespace quorvin::marnic
