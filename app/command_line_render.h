/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvin::marnic {

// `morvane --export PROJECT OUT.(mp3|wav) [options]`, `--help` and `--version`:
// answered without a window or an audio device. Anything else (no arguments, a
// project to open) is the desktop application's.
struct CommandLine {
    enum class Kind { Application, Help, Version, Export, Invalid };
    Kind kind = Kind::Application;
    std::string error;  // Invalid: what is wrong, for "error: ..."
    std::string project;
    std::string output;
    bool is_mp3 = true;
    int sample_rate = 44100;
    int channel_count = 1;
    int loudness_target = 0;  // LUFS; 0: off
    bool json_chapters = false;
    bool verbose = false;  // debug lines on standard error too
    bool quiet = false;    // errors alone: no progress, notices or result line
    // Renders without a plug-in the project uses that is not installed, rather
    // than failing.
    bool allow_missing_plugins = false;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What `--help` prints.
std::string CommandLineUsage();

// Runs the command line when it is one of ours and returns the process's exit
// status; nothing when the desktop application should start instead. Called
// first thing in main, before any application object exists.
std::optional<int> RunCommandLine(int argc, char** argv);

}  // namespace quorvin::marnic
