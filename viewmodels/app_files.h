/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>
#include <string>

namespace quorvin::marnic {

// Where the application keeps its files, in Qt's writable standard locations
// (local data: the application's data folder; music: the user's music folder).

// The folder the user chose for recordings, else music + "/Morvane/Recordings/";
// empty when neither is known. Ends in "/".
QString recordings_folder_path();
// Keeps `folder` as the recordings folder (empty: the default again); false when
// it could not be kept.
bool set_recordings_folder(const QString& folder);
// The autosave file of a project loaded from `project_file_path`: a hidden file
// beside it; for a never-saved project (empty path) one in local data.
QString auto_save_path_for(const QString& project_file_path);
QString update_check_config_path();
QString recent_files_list_path();
// The audio device set-up the user chose, restored at the next start.
QString audio_device_setup_path();
// The file's text; empty when there is none (a first start) or it cannot be read.
std::string read_audio_device_setup();
// Keeps `setup` for the next start; false when it could not be written.
bool write_audio_device_setup(const std::string& setup);

// How Level Clips levels and when it does so by itself, as the user last chose.
struct LevelSettings {
    double target_lufs = -19.0;
    bool on_import = false;
    bool on_record = false;
};
// The defaults when nothing was kept or the file cannot be read; a target that is
// not a number keeps the default.
LevelSettings read_level_settings();
// False when it could not be written.
bool write_level_settings(const LevelSettings& settings);

// The export window's choices as the user last exported with them: where a new
// project (or one never exported) starts from.
struct ExportChoiceSettings {
    bool mp3 = true;
    int sample_rate = 44100;
    int channel_count = 1;
    int loudness_target = 0;
    bool json_chapters = false;
};
// The defaults when nothing was kept or the file cannot be read.
ExportChoiceSettings read_export_choices();
// False when it could not be written.
bool write_export_choices(const ExportChoiceSettings& choices);

}  // namespace quorvin::marnic
