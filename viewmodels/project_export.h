/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>

#include "exporter.h"

namespace quorvin::marnic {

// The footer's message for an export that was written: with its loudness when
// it was normalised, or the reason it could not be.
struct ExportSuccess {
    QString message;
    bool normalised_failed = false;  // a silent mix: warn rather than inform
};
ExportSuccess ExportSucceededMessage(const morvane::session::ExportResult& result);

}  // namespace quorvin::marnic
