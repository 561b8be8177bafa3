/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "plugin_slot_data_adaptor.h"

struct DovrenController;

namespace quorvin::marnic {

class ProjectViewModel;

// One track's header and lane: reads everything from the model or the engine when
// QML asks. Never updated in place: the track list makes new ones whenever the
// tracks change, so only the id and the position are kept (and the levels of its
// input's meter, which follow the project's meters).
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
    // The device input the track records, as its header's chooser shows it: "In 2"
    // for one input, "In 1+2" for a stereo pair.
    Q_PROPERTY(QString inputLabel READ GetInputLabel NOTIFY inputChanged)
    // The chooser's entries: each input of the device alone ("Input 1" …, at least
    // two even without a device), then the pairs of an odd and the next input
    // ("Inputs 1+2", "Inputs 3+4" …).
    Q_PROPERTY(QStringList inputChoices READ GetInputChoices NOTIFY inputChanged)
    // The entry of the track's input; -1 when no entry is (an input past the list,
    // a pair the list does not offer).
    Q_PROPERTY(int inputChoiceIndex READ GetInputChoiceIndex NOTIFY inputChanged)
    // False when the open device lacks an input the track records: the project kept
    // it from a larger interface, and the take would hold silence there.
    Q_PROPERTY(bool inputAvailable READ GetInputAvailable NOTIFY inputChanged)
    // What the chooser's tooltip says: the input, or that the take would be silent.
    Q_PROPERTY(QString inputToolTip READ GetInputToolTip NOTIFY inputChanged)
    // While recording: this track's input has stayed silent, so its take likely is.
    Q_PROPERTY(bool inputSilent READ GetInputSilent NOTIFY inputSilentChanged)
    // The track's own input on the meters' scale: one input shows on both sides, a
    // pair left and right.
    Q_PROPERTY(float inputLevelLeftPeak MEMBER inputLevelLeftPeak_ NOTIFY inputLevelLeftPeakChanged)
    Q_PROPERTY(
        float inputLevelRightPeak MEMBER inputLevelRightPeak_ NOTIFY inputLevelRightPeakChanged)
    Q_PROPERTY(float inputLevelLeftAvg MEMBER inputLevelLeftAvg_ NOTIFY inputLevelLeftAvgChanged)
    Q_PROPERTY(float inputLevelRightAvg MEMBER inputLevelRightAvg_ NOTIFY inputLevelRightAvgChanged)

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
    QString GetInputLabel() const;
    QStringList GetInputChoices() const;
    int GetInputChoiceIndex() const;
    bool GetInputAvailable() const;
    QString GetInputToolTip() const;
    bool GetInputSilent() const;
    float GetInputLevelLeftPeak() const { return inputLevelLeftPeak_; }
    float GetInputLevelRightPeak() const { return inputLevelRightPeak_; }
    float GetInputLevelLeftAvg() const { return inputLevelLeftAvg_; }
    float GetInputLevelRightAvg() const { return inputLevelRightAvg_; }

    Q_INVOKABLE void setInputGain(double gain);
    Q_INVOKABLE void setOutputGain(double gain);
    // Records the entry `index` of inputChoices from now on: one undo step. Not
    // while recording, when the takes' inputs are fixed.
    Q_INVOKABLE void chooseInput(int index);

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
    void inputChanged();
    void inputSilentChanged();
    void inputLevelLeftPeakChanged();
    void inputLevelRightPeakChanged();
    void inputLevelLeftAvgChanged();
    void inputLevelRightAvgChanged();

private:
    // The device inputs (0-based) the model holds for the track.
    struct Inputs {
        std::uint16_t channels[2] = {0, 0};
        int count = 0;
    };
    Inputs GetInputs() const;
    // How many inputs the chooser lists alone.
    int ListedInputCount() const;
    int DeviceInputCount() const;
    void UpdateInputLevels();

    ProjectViewModel* project_;
    int trackId_;
    std::uint64_t index_;
    float inputLevelLeftPeak_ = 0.0f;
    float inputLevelRightPeak_ = 0.0f;
    float inputLevelLeftAvg_ = 0.0f;
    float inputLevelRightAvg_ = 0.0f;
};

}  // namespace quorvin::marnic
