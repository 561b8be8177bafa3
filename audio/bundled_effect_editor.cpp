// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_effect_editor.h"

#include <QUrl>
#include <QVariantMap>

namespace quorvin::marnic {

BundledEffectEditor::BundledEffectEditor(int width, int height, const std::string& qmlSourceUrl,
                                         const std::string& title,
                                         std::vector<AudioPluginParameter>& parameters)
    : BundledEffectDataAdaptor(parameters) {
    // Set before setSource, so the QML root already has dataAdaptor when it is created; the cast
    // hands QML the object as its list-model base.
    window_.setInitialProperties(
        {{QStringLiteral("dataAdaptor"),
          QVariant::fromValue(static_cast<BundledEffectDataAdaptor*>(this))}});
    window_.setSource(QUrl(QString::fromStdString(qmlSourceUrl)));
    window_.setTitle(QString::fromStdString(title));
    window_.SetSize(width, height);
    // Only a flag is set: the window is mid-close here, and the owning instance destroys the
    // editor later, when it polls IsShowingEditor.
    window_.SetWindowWillCloseCallback([this] { closedByUser_ = true; });
    window_.show();
}

BundledEffectEditor::~BundledEffectEditor() {
    // Closing from here is not the user's doing.
    window_.SetWindowWillCloseCallback({});
    window_.close();
}

}  // namespace quorvin::marnic
