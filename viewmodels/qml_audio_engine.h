/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <vector>

#include "audio_connection.h"
#include "qml_singleton_instance.h"
#include "tolvik.h"

namespace quorvin::marnic {

// What QML and the painted views pass around to reach the engine and the audio
// connection (the "AudioEngine" singleton). It owns neither: start-up keeps both
// alive longer than this object.
class QmlAudioEngine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AudioEngine)
    QML_SINGLETON

public:
    // QML's "AudioEngine" is the one start-up made (QmlSingletonInstance).
    static QmlAudioEngine* create(QQmlEngine* qml, QJSEngine* js) {
        return QmlSingletonInstance<QmlAudioEngine>::Get(qml, js);
    }
    QmlAudioEngine(TolvikAudioEngine& engine, AudioConnection& connection);

    AudioConnection& GetAudioConnection() const { return connection_; }

    // The waveform summary of one audio buffer over [regionStart, regionEnd];
    // empty for an unknown id.
    std::vector<TolvikDecimatedSample> GetDecimatedData(const QString& sourceAudioId,
                                                        double regionStartSeconds,
                                                        double regionEndSeconds,
                                                        double pointsPerSecond) const;

private:
    TolvikAudioEngine& engine_;
    AudioConnection& connection_;
};

}  // namespace quorvin::marnic
