/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <vector>

#include "audio_plugin_parameter.h"

namespace quorvin::marnic {

// The parameters of a built-in effect as a list model for its QML editor. The
// effect owns the parameters and outlives the adaptor.
class BundledEffectDataAdaptor : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ParameterNameRole = Qt::UserRole + 1,
        ParameterValueRole,
        ParameterValueMinRole,
        ParameterValueMaxRole,
        ParameterValueDefaultRole,
        ParameterValueSuffixRole,
        ParameterValueIsContinuousRole,
        // The values a choice parameter offers; empty for the others.
        ParameterChoicesRole,
    };

    explicit BundledEffectDataAdaptor(std::vector<AudioPluginParameter>& parameters);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Stores `value` limited to the parameter's range, then tells the effect.
    Q_INVOKABLE void updateParameterValueAtIndex(int index, float value);
    void SetParameterUpdateCallback(std::function<void()> callback);

private:
    std::vector<AudioPluginParameter>& parameters_;
    std::function<void()> parameterUpdateCallback_;
};

}  // namespace quorvin::marnic
