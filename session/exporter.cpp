// SPDX-License-Identifier: GPL-3.0-or-later
#include "exporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "c_text.h"
#include "dovren.h"
#include "text_format.h"
#include "tolvik.h"

namespace morvane::session {

namespace {

// One decimal with a true minus sign, as levels are shown.
std::string Level(double value) {
    return NumberText(value, 1);
}

}  // namespace

// When either loudness is missing, the export was not normalised, so the message is the plain
// sentence. A measured loudness that is not finite means a silent mix, which is flagged as a
// warning. Otherwise both levels are shown, and a missing true peak reads as 0.0.
ExportSummary SummariseWritten(const ExportResult& result) {
    if (!result.measured_lufs || !result.written_lufs)
        return {"Project exported to '" + result.path + "'.", false};
    if (!std::isfinite(*result.measured_lufs)) {
        return {"Project exported to '" + result.path +
                    "', but it is silent, so its loudness could not be normalised.",
                true};
    }
    return {"Project exported to '" + result.path + "' at " + Level(*result.written_lufs) +
                " LUFS, " + Level(result.written_dbtp.value_or(0.0)) + " dBTP. The mix measured " +
                Level(*result.measured_lufs) + " LUFS, " +
                Level(result.measured_dbtp.value_or(0.0)) + " dBTP before.",
            false};
}

namespace {

// The offline render of an export works in blocks of this many frames.
constexpr std::uint32_t kExportBlockSize = 256;

}  // namespace

// The export file is checked first. When chapters are also written to JSON, the engine names that
// second file from the export path and it is checked the same way. An empty name leaves nothing
// more to check.
std::optional<std::string> RefuseExport(DovrenController& controller,
                                        const ExportChoices& choices) {
    if (std::optional<std::string> refused =
            RefuseExportOver(controller, choices.path, choices.project_files))
        return refused;
    if (choices.json_chapters) {
        const std::string json =
            TakeEngineString(tolvik_copy_json_chapters_path(choices.path.c_str()));
        if (!json.empty())
            return RefuseExportOver(controller, json, choices.project_files);
    }
    return std::nullopt;
}

bool IsLoudnessTarget(int lufs) {
    return std::find(std::begin(kLoudnessTargets), std::end(kLoudnessTargets), lufs) !=
           std::end(kLoudnessTargets);
}

// Every refusal comes before any side effect, so a refused export leaves the stored settings, the
// copies and the progress as they were.
std::optional<std::string> Exporter::Start(const ExportChoices& choices) {
    if (running_)
        return "an export is under way";
    if (!IsLoudnessTarget(choices.loudness_target))
        return std::to_string(choices.loudness_target) + " LUFS is not a loudness target.";
    if (std::optional<std::string> refused = RefuseExport(controller_, choices))
        return refused;
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    const std::uint64_t chapter_count = dovren_controller_get_number_of_chapters(&controller_);
    for (std::uint64_t i = 0; i < chapter_count; ++i) {
        const std::uint64_t id = dovren_controller_get_chapter_id_at_index(&controller_, i);
        const std::string title = TakeModelString(dovren_chapter_copy_title(&controller_, id));
        tolvik_chapter_sequence_add_chapter(chapters, title.c_str(),
                                            dovren_chapter_from_sec(&controller_, id));
    }
    TolvikPluginSubstitutionMap* substitutions = tolvik_plugin_substitution_map_create();
    // The copies are made for the same block size the engine is given below. They are kept in
    // copies_ so they outlive this call, and they are dropped only when the FINISHED update
    // arrives.
    copies_ = effects_.MakeCopies(choices.sample_rate, choices.channel_count,
                                  static_cast<int>(kExportBlockSize));
    for (const auto& [live, copy] : copies_.pairs)
        tolvik_plugin_substitution_map_insert(substitutions, live, copy);

    // Normalisation is on for any target but 0.
    const TolvikExportOptions options{choices.loudness_target != 0,
                                      static_cast<double>(choices.loudness_target),
                                      choices.json_chapters};
    // The project exports the same way next time, also once reopened.
    const DovrenExportSettings kept{choices.is_mp3, static_cast<std::uint32_t>(choices.sample_rate),
                                    static_cast<std::uint16_t>(choices.channel_count),
                                    choices.loudness_target, choices.json_chapters};
    dovren_controller_set_export_settings(&controller_, &kept);
    // The result starts with the path that was asked for. A failure that names no file still
    // reports this path.
    running_ = true;
    progress_ = 0.0;
    result_ = ExportResult{};
    result_.path = choices.path;
    tolvik_audio_engine_export_to_file_with_options(
        &engine_, choices.path.c_str(), choices.is_mp3,
        static_cast<std::uint16_t>(choices.channel_count),
        static_cast<std::uint32_t>(choices.sample_rate), kExportBlockSize, chapters, substitutions,
        &options);
    // Only the map and the chapter list are released here; the effect copies they point to stay in
    // copies_.
    tolvik_plugin_substitution_map_release(substitutions);
    tolvik_chapter_sequence_release(chapters);
    return std::nullopt;
}

void Exporter::Cancel() {
    // Sent even when no export is known to run: the engine answers a cancel with
    // an end either way, so whoever waits for one is not left waiting.
    tolvik_audio_engine_cancel_export(&engine_);
}

bool Exporter::Handle(const TolvikAudioEngineUpdate& update,
                      std::optional<ExportResult>& finished) {
    switch (update.type) {
        case TOLVIK_UPDATE_EXPORT_STARTED:
            progress_ = 0.0;
            return true;
        case TOLVIK_UPDATE_EXPORT_PROGRESS:
            // Progress is second over first: 30 of 120 gives 0.25. A total of 0 or less leaves
            // progress where it was, and the value never goes above 1.
            if (update.first.number > 0.0)
                progress_ = std::min(1.0, update.second.number / update.first.number);
            return true;
        // The loudness is only gathered here; it reaches the caller with FINISHED.
        case TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED:
            result_.measured_lufs = update.first.number;
            result_.measured_dbtp = update.second.number;
            return true;
        case TOLVIK_UPDATE_EXPORT_LOUDNESS_WRITTEN:
            result_.written_lufs = update.first.number;
            result_.written_dbtp = update.second.number;
            return true;
        // The state is reset before the result is built, so Running() is false and the copies are
        // gone by the time the caller sees `finished`.
        case TOLVIK_UPDATE_EXPORT_FINISHED: {
            running_ = false;
            progress_ = -1.0;
            copies_ = {};
            // This moves the gathered loudness into the result and leaves result_ empty for the
            // next export.
            ExportResult result = std::exchange(result_, ExportResult{});
            const std::string path = TextOf(update.first.string);
            const std::string error = TextOf(update.second.string);
            // The engine names no file for an export it stopped before the end.
            if (!error.empty()) {
                result.outcome = ExportResult::Outcome::Failed;
                result.error = error;
                if (!path.empty())
                    result.path = path;
            } else if (path.empty()) {
                result.outcome = ExportResult::Outcome::Cancelled;
            } else {
                result.outcome = ExportResult::Outcome::Written;
                result.path = path;
            }
            finished = std::move(result);
            return true;
        }
        // Other updates are left for other handlers, and `finished` is not touched.
        default:
            return false;
    }
}

}  // namespace morvane::session
