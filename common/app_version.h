/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace quorvin::marnic {

// What "About" and `morvane --version` show.
inline constexpr const char* kAppVersion = "0.5.0";
inline constexpr const char* kAppBuild = "8ea668d";

}  // namespace quorvin::marnic
