/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct TolvikAudioEngine;

namespace quorvin::marnic {

// The levels the header's and the tracks' meters show for the device's input
// and the master output (0 to 1 on the meters' scale), and how many channels
// each has (0 without a device). The project's tick refreshes them at the meters'
// pace; a level that did not move says nothing. Each device input is kept on its
// own too, for the meter of the track that records it.
class MetersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its list model or the project.")
    Q_PROPERTY(int inputChannelCount MEMBER inputChannelCount_ NOTIFY inputChannelCountChanged)
    Q_PROPERTY(int masterOutputChannelCount MEMBER masterOutputChannelCount_ NOTIFY
                   masterOutputChannelCountChanged)
    Q_PROPERTY(float inputLevelLeftPeak MEMBER inputLevelLeftPeak_ NOTIFY inputLevelLeftPeakChanged)
    Q_PROPERTY(
        float inputLevelRightPeak MEMBER inputLevelRightPeak_ NOTIFY inputLevelRightPeakChanged)
    Q_PROPERTY(float inputLevelLeftAvg MEMBER inputLevelLeftAvg_ NOTIFY inputLevelLeftAvgChanged)
    Q_PROPERTY(float inputLevelRightAvg MEMBER inputLevelRightAvg_ NOTIFY inputLevelRightAvgChanged)
    Q_PROPERTY(float masterOutputLevelLeftPeak MEMBER masterOutputLevelLeftPeak_ NOTIFY
                   masterOutputLevelLeftPeakChanged)
    Q_PROPERTY(float masterOutputLevelRightPeak MEMBER masterOutputLevelRightPeak_ NOTIFY
                   masterOutputLevelRightPeakChanged)
    Q_PROPERTY(float masterOutputLevelLeftAvg MEMBER masterOutputLevelLeftAvg_ NOTIFY
                   masterOutputLevelLeftAvgChanged)
    Q_PROPERTY(float masterOutputLevelRightAvg MEMBER masterOutputLevelRightAvg_ NOTIFY
                   masterOutputLevelRightAvgChanged)
    // The master's loudness as the header's loudness meter shows it, one decimal,
    // "–" while there is no figure yet: momentary (400 ms) and short-term (3 s) in
    // LUFS, integrated since playback started, and the highest true peak in dBTP.
    Q_PROPERTY(QString momentaryLoudness MEMBER momentaryLoudness_ NOTIFY loudnessChanged)
    Q_PROPERTY(QString shortTermLoudness MEMBER shortTermLoudness_ NOTIFY loudnessChanged)
    Q_PROPERTY(QString integratedLoudness MEMBER integratedLoudness_ NOTIFY loudnessChanged)
    Q_PROPERTY(QString truePeakMax MEMBER truePeakMax_ NOTIFY loudnessChanged)
    // The true peak passed the level above which lossy encoders clip.
    Q_PROPERTY(bool truePeakOver MEMBER truePeakOver_ NOTIFY loudnessChanged)
    // A device input reached full scale within the last kClipHoldMs: a clip lasts a
    // few samples, far too short to be seen unless it is held.
    Q_PROPERTY(bool inputClipping MEMBER inputClipping_ NOTIFY inputClippingChanged)

public:
    using QObject::QObject;

    void Update(TolvikAudioEngine& engine);
    // The same at `now_ms` on a steady clock of the caller's (the one above uses
    // its own), so that the clip's hold can be followed without waiting.
    void Update(TolvikAudioEngine& engine, std::int64_t now_ms);
    // One decimal with a real minus sign, never below -99.9; a figure not there yet
    // is a dash, so the meter keeps its width.
    static QString LoudnessText(bool has, double value);
    // The true peak above which the meter shows red, in dBTP.
    static constexpr double kTruePeakCeiling = -1.0;
    // How long a clip stays shown after the last one.
    static constexpr std::int64_t kClipHoldMs = 2000;
    // The engine meters this many device inputs; the ones past them are silent.
    static constexpr int kMeteredInputs = 32;
    int GetInputChannelCount() const { return inputChannelCount_; }
    // One device input's (0-based) peak and average on the meters' scale; 0 for an
    // input the device lacks.
    struct Level {
        float peak = 0.0f;
        float average = 0.0f;
        bool operator==(const Level&) const = default;
    };
    Level GetInputChannelLevel(int channel) const;
    int GetMasterOutputChannelCount() const { return masterOutputChannelCount_; }

Q_SIGNALS:
    void inputChannelCountChanged();
    void masterOutputChannelCountChanged();
    void inputLevelLeftPeakChanged();
    void inputLevelRightPeakChanged();
    void inputLevelLeftAvgChanged();
    void inputLevelRightAvgChanged();
    void masterOutputLevelLeftPeakChanged();
    void masterOutputLevelRightPeakChanged();
    void masterOutputLevelLeftAvgChanged();
    void masterOutputLevelRightAvgChanged();
    void loudnessChanged();
    void inputClippingChanged();
    // The level of one input or more moved (GetInputChannelLevel).
    void inputChannelLevelsChanged();

private:
    int inputChannelCount_ = 0;
    int masterOutputChannelCount_ = 0;
    float inputLevelLeftPeak_ = 0.0f;
    float inputLevelRightPeak_ = 0.0f;
    float inputLevelLeftAvg_ = 0.0f;
    float inputLevelRightAvg_ = 0.0f;
    float masterOutputLevelLeftPeak_ = 0.0f;
    float masterOutputLevelRightPeak_ = 0.0f;
    float masterOutputLevelLeftAvg_ = 0.0f;
    float masterOutputLevelRightAvg_ = 0.0f;
    QString momentaryLoudness_ = QStringLiteral("\u2013");
    QString shortTermLoudness_ = QStringLiteral("\u2013");
    QString integratedLoudness_ = QStringLiteral("\u2013");
    QString truePeakMax_ = QStringLiteral("\u2013");
    bool truePeakOver_ = false;
    std::array<Level, kMeteredInputs> inputChannelLevels_{};
    bool inputClipping_ = false;
    std::optional<std::int64_t> lastClipMs_;
    QElapsedTimer clock_;
};

}  // namespace quorvin::marnic
