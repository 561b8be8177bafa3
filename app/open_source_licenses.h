/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>

namespace quorvin::marnic {

// The file name of the licences document, as the build and install put it.
inline constexpr char kOpenSourceLicensesFileName[] = "Open Source Licenses.html";

// Where the licences document is: next to the executable (the build tree),
// else under <prefix>/share/morvane/ with the prefix taken from the executable's
// folder, so an installed copy is found wherever it was installed. Empty when
// neither exists. Needs the application object.
QString open_source_licenses_path();

// The same lookup for an executable in `executableFolder`.
QString open_source_licenses_path_for(const QString& executableFolder);

}  // namespace quorvin::marnic
