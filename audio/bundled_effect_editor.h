/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

#include "bundled_effect_data_adaptor.h"
#include "bundled_effect_window.h"

namespace quorvin::marnic {

// A built-in effect's open editor: the QML parameter editor in its own window,
// fed by this object as the list model. Shown on construction, closed on destruction.
class BundledEffectEditor : public BundledEffectDataAdaptor {
    Q_OBJECT

public:
    BundledEffectEditor(int width, int height, const std::string& qmlSourceUrl,
                        const std::string& title, std::vector<AudioPluginParameter>& parameters);
    ~BundledEffectEditor() override;

    // Set when the user closed the window; the owner destroys the editor later.
    bool IsClosedByUser() const { return closedByUser_; }
    BundledEffectWindow& GetWindow() { return window_; }

private:
    BundledEffectWindow window_;
    bool closedByUser_ = false;
};

}  // namespace quorvin::marnic
