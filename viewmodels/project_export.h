/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct DovrenController;
struct TolvikAudioEngine;

namespace quorvin::marnic {

class AbstractPluginInstance;
class AudioPluginLoader;

// What an export writes, as the export window or the command line chose it.
struct ExportChoices {
    QString path;
    bool is_mp3 = true;
    int sample_rate = 44100;
    int channel_count = 1;
    // Integrated loudness to normalise to in LUFS; 0 leaves the mix as it is.
    int loudness_target = 0;
    bool json_chapters = false;
};

// The loudness targets offered, in LUFS (0: off).
inline constexpr int kLoudnessTargets[] = {0, -16, -19, -23};
bool IsLoudnessTarget(int lufs);

// Starts an export of the project the controller holds: its chapters, second
// instances of the loaded plug-ins (kept in `offline_instances` until the export
// ends) and the choices. The outcome arrives as engine updates.
void StartProjectExport(DovrenController& controller, TolvikAudioEngine& engine,
                        AudioPluginLoader& loader, const ExportChoices& choices,
                        std::vector<std::unique_ptr<AbstractPluginInstance>>& offline_instances);

// The engine's loudness measurements of a normalised export (updates 12 and 13).
struct ExportLoudness {
    std::optional<double> measured_lufs, measured_dbtp;
    std::optional<double> written_lufs, written_dbtp;
    bool Complete() const { return measured_lufs && written_lufs; }
};

// The message for an export that succeeded: with its loudness when it was
// normalised, or the reason it could not be.
struct ExportSuccess {
    QString message;
    bool normalised_failed = false;  // a silent mix: warn rather than inform
};
ExportSuccess ExportSucceededMessage(const QString& path, const ExportLoudness& loudness);

}  // namespace quorvin::marnic
