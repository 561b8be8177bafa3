// SPDX-License-Identifier: GPL-3.0-or-later
#include "project_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "abstract_plugin_description.h"
#include "abstract_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "c_strings.h"
#include "dovren.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

// The offline render of an export works in blocks of this many frames.
constexpr std::uint32_t kExportBlockSize = 256;

// One decimal with a true minus sign, as the footer shows levels.
QString Level(double value) {
    QString text = QString::number(value, 'f', 1);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

}  // namespace

bool IsLoudnessTarget(int lufs) {
    return std::find(std::begin(kLoudnessTargets), std::end(kLoudnessTargets), lufs) !=
           std::end(kLoudnessTargets);
}

void StartProjectExport(DovrenController& controller, TolvikAudioEngine& engine,
                        AudioPluginLoader& loader, const ExportChoices& choices,
                        std::vector<std::unique_ptr<AbstractPluginInstance>>& offline_instances) {
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    const std::uint64_t chapter_count = dovren_controller_get_number_of_chapters(&controller);
    for (std::uint64_t i = 0; i < chapter_count; ++i) {
        const std::uint64_t id = dovren_controller_get_chapter_id_at_index(&controller, i);
        char* title = dovren_chapter_copy_title(&controller, id);
        tolvik_chapter_sequence_add_chapter(chapters, title != nullptr ? title : "",
                                            dovren_chapter_from_sec(&controller, id));
        dovren_c_string_release(title);
    }

    // The live instances keep serving the device: the export runs copies of them.
    TolvikPluginSubstitutionMap* substitutions = tolvik_plugin_substitution_map_create();
    while (!offline_instances.empty())
        offline_instances.pop_back();
    for (const std::shared_ptr<AbstractPluginInstance>& live : loader.GetLoadedPlugins()) {
        const std::shared_ptr<AbstractPluginDescription> description = live->GetPluginDescription();
        if (!description)
            continue;
        std::unique_ptr<AbstractPluginInstance> fresh = description->CreatePluginInstance(
            loader, choices.sample_rate, choices.channel_count, static_cast<int>(kExportBlockSize));
        if (!fresh)
            continue;
        live->CopyPluginStateTo(*fresh);
        tolvik_plugin_substitution_map_insert(substitutions, live.get(), fresh.get());
        offline_instances.push_back(std::move(fresh));
    }

    const std::string path = to_utf8(choices.path);
    const TolvikExportOptions options{choices.loudness_target != 0,
                                      static_cast<double>(choices.loudness_target),
                                      choices.json_chapters};
    tolvik_audio_engine_export_to_file_with_options(
        &engine, path.c_str(), choices.is_mp3, static_cast<std::uint16_t>(choices.channel_count),
        static_cast<std::uint32_t>(choices.sample_rate), kExportBlockSize, chapters, substitutions,
        &options);
    tolvik_plugin_substitution_map_release(substitutions);
    tolvik_chapter_sequence_release(chapters);
}

ExportSuccess ExportSucceededMessage(const QString& path, const ExportLoudness& loudness) {
    if (!loudness.Complete())
        return {QStringLiteral("Project exported to '%1'.").arg(path), false};
    if (!std::isfinite(*loudness.measured_lufs)) {
        return {QStringLiteral("Project exported to '%1', but it is silent, so its loudness could "
                               "not be normalised.")
                    .arg(path),
                true};
    }
    QString message =
        QStringLiteral("Project exported to '%1' at %2 LUFS, %3 dBTP.")
            .arg(path, Level(*loudness.written_lufs), Level(loudness.written_dbtp.value_or(0.0)));
    message +=
        QStringLiteral(" The mix measured %1 LUFS, %2 dBTP before.")
            .arg(Level(*loudness.measured_lufs), Level(loudness.measured_dbtp.value_or(0.0)));
    return {message, false};
}

}  // namespace quorvin::marnic
