/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace morvane::session {

// A number as the window writes it: `decimals` places and a real minus sign
// ("−19", "−1.1"), not a hyphen.
inline std::string NumberText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string shown = text;
    // A value that rounds to zero is shown without a sign ("0.0", not "−0.0").
    if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string::npos)
        shown.erase(0, 1);
    if (shown.starts_with('-'))
        shown.replace(0, 1, "\u2212");
    return shown;
}

// "1 clip", "3 clips".
inline std::string CountText(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The file name of a path: what follows its last slash.
inline std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why an audio file of the project cannot be read, for the user: a file that is
// not there says where it was looked for ("'take.wav' was not found at '/x'."),
// one that is there says the reader's reason.
std::string UnreadableAudioText(const std::string& path, const std::string& reason);

}  // namespace morvane::session
