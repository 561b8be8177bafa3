// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_format.h"

#include <filesystem>
#include <system_error>

namespace morvane::session {

std::string UnreadableAudioText(const std::string& path, const std::string& reason) {
    std::error_code error;
    // Only a file surely absent gets the folder text; when the check itself fails, `error` is set
    // and the reader's reason is shown.
    if (!std::filesystem::exists(path, error) && !error) {
        // A bare file name has no parent, so the folder shows as ''.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        return "'" + FileNameOf(path) + "' was not found at '" + folder + "'.";
    }
    return "Failed to import \"" + path + "\": " + reason;
}

}  // namespace morvane::session
