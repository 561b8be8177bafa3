// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_effect_data_adaptor.h"

#include <QString>
#include <QVariantList>
#include <utility>

namespace quorvin::marnic {

// Only a reference is kept, so edits made through updateParameterValueAtIndex land in the effect's
// own parameter vector.
BundledEffectDataAdaptor::BundledEffectDataAdaptor(std::vector<AudioPluginParameter>& parameters)
    : parameters_(parameters) {}

int BundledEffectDataAdaptor::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root index has rows, and any real index as parent reports
    // none.
    return parent.isValid() ? 0 : static_cast<int>(parameters_.size());
}

QVariant BundledEffectDataAdaptor::data(const QModelIndex& index, int role) const {
    // A row outside the parameter list gives an empty QVariant, as do unknown roles below.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto& parameter = parameters_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case ParameterNameRole:
            return QString::fromStdString(parameter.GetName());
        case ParameterValueRole:
            return parameter.GetCurrentValue();
        case ParameterValueMinRole:
            return parameter.GetMinimum();
        case ParameterValueMaxRole:
            return parameter.GetMaximum();
        case ParameterValueDefaultRole:
            return parameter.GetDefaultValue();
        case ParameterValueSuffixRole:
            return QString::fromStdString(parameter.GetValueSuffix());
        case ParameterValueIsContinuousRole:
            // The editor asks whether a value is continuous, so the parameter's discrete flag is
            // inverted here.
            return !parameter.IsDiscrete();
        case ParameterChoicesRole: {
            QVariantList choices;
            // Copied into a QVariantList so QML receives an array; it is empty for parameters
            // without choices.
            for (double choice : parameter.GetChoices())
                choices.append(choice);
            return choices;
        }
        default:
            return {};
    }
}

// These names are the properties QML delegates read for each row.
QHash<int, QByteArray> BundledEffectDataAdaptor::roleNames() const {
    return {
        {ParameterNameRole, "parameterName"},
        {ParameterValueRole, "parameterValue"},
        {ParameterValueMinRole, "parameterValueMin"},
        {ParameterValueMaxRole, "parameterValueMax"},
        {ParameterValueDefaultRole, "parameterValueDefault"},
        {ParameterValueSuffixRole, "parameterValueSuffix"},
        {ParameterValueIsContinuousRole, "parameterValueIsContinuous"},
        {ParameterChoicesRole, "parameterChoices"},
    };
}

void BundledEffectDataAdaptor::updateParameterValueAtIndex(int index, float value) {
    if (index < 0 || index >= rowCount())
        return;
    // QML passes a float; it is widened to double and clamped, so 30 sent to the Gain effect's
    // Amount (range -96 to 24) is stored as 24.
    parameters_[static_cast<std::size_t>(index)].SetCurrentValueClamped(static_cast<double>(value));
    const QModelIndex modelIndex = this->index(index);
    // Only the value role is reported, since the other roles never change.
    Q_EMIT dataChanged(modelIndex, modelIndex, {ParameterValueRole});
    // The callback runs after views are notified; the instance uses it to flag the change for the
    // audio thread.
    if (parameterUpdateCallback_)
        parameterUpdateCallback_();
}

void BundledEffectDataAdaptor::SetParameterUpdateCallback(std::function<void()> callback) {
    parameterUpdateCallback_ = std::move(callback);
}

}  // namespace quorvin::marnic
