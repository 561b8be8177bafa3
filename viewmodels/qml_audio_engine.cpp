// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_audio_engine.h"

#include <memory>

namespace quorvin::marnic {

// Keeps only references to the engine and the connection, so both must outlive this object; no
// QObject parent is set, so nothing here deletes it.
QmlAudioEngine::QmlAudioEngine(TolvikAudioEngine& engine, AudioConnection& connection)
    : QObject(nullptr), engine_(engine), connection_(connection) {}

std::vector<TolvikDecimatedSample> QmlAudioEngine::GetDecimatedData(const QString& sourceAudioId,
                                                                    double regionStartSeconds,
                                                                    double regionEndSeconds,
                                                                    double pointsPerSecond) const {
    // The UTF-8 bytes live in a named QByteArray so the pointer from constData() stays valid for
    // the whole engine call below.
    const QByteArray id = sourceAudioId.toUtf8();
    // The engine hands back an array this method must give back; the unique_ptr does that through
    // tolvik_decimated_sample_array_release when the method returns, after every sample has been
    // copied out.
    const std::unique_ptr<TolvikDecimatedSampleArray,
                          decltype(&tolvik_decimated_sample_array_release)>
        samples(
            tolvik_audio_engine_copy_decimated_samples(&engine_, id.constData(), regionStartSeconds,
                                                       regionEndSeconds, pointsPerSecond),
            &tolvik_decimated_sample_array_release);

    const size_t length = tolvik_decimated_sample_array_get_length(samples.get());
    // Each sample is copied by value into a std::vector, so the result no longer depends on the
    // engine's array; reserve sizes it once for all `length` entries.
    std::vector<TolvikDecimatedSample> result;
    result.reserve(length);
    for (size_t index = 0; index < length; ++index) {
        result.push_back(tolvik_decimated_sample_array_get_at_index(samples.get(), index));
    }
    return result;
}

}  // namespace quorvin::marnic
