#include "audio_plugin_parameter.h"

#include <cmath>
#include <utility>

namespace quorvin::marnic {

AudioPluginParameter::AudioPluginParameter(std::string name, std::string valueSuffix, double defaultValue,
                                           double minimum, double maximum)
    : name_(std::move(name)),
      valueSuffix_(std::move(valueSuffix)),
      defaultValue_(defaultValue),
      minimum_(minimum),
      maximum_(maximum),
      discrete_(false),
      currentValue_(defaultValue) {}

AudioPluginParameter::AudioPluginParameter(std::string name, bool initiallyOn)
    : AudioPluginParameter(std::move(name), std::string(), initiallyOn ? 1.0 : -1.0, -1.0, 1.0) {
    discrete_ = true;
}

AudioPluginParameter::AudioPluginParameter(const AudioPluginParameter& other)
    : name_(other.name_),
      valueSuffix_(other.valueSuffix_),
      defaultValue_(other.defaultValue_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      discrete_(other.discrete_),
      currentValue_(other.GetCurrentValue()) {}

AudioPluginParameter::AudioPluginParameter(AudioPluginParameter&& other) noexcept
    : name_(std::move(other.name_)),
      valueSuffix_(std::move(other.valueSuffix_)),
      defaultValue_(other.defaultValue_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      discrete_(other.discrete_),
      currentValue_(other.GetCurrentValue()) {}

AudioPluginParameter& AudioPluginParameter::operator=(const AudioPluginParameter& other) {
    if (this != &other) {
        name_ = other.name_;
        valueSuffix_ = other.valueSuffix_;
        defaultValue_ = other.defaultValue_;
        minimum_ = other.minimum_;
        maximum_ = other.maximum_;
        discrete_ = other.discrete_;
        SetCurrentValue(other.GetCurrentValue());
    }
    return *this;
}

AudioPluginParameter& AudioPluginParameter::operator=(AudioPluginParameter&& other) noexcept {
    name_ = std::move(other.name_);
    valueSuffix_ = std::move(other.valueSuffix_);
    defaultValue_ = other.defaultValue_;
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
    discrete_ = other.discrete_;
    SetCurrentValue(other.GetCurrentValue());
    return *this;
}

void AudioPluginParameter::SetCurrentValueClamped(double value) {
    // NaN has no place in a range; it would silence or poison the DSP.
    if (std::isnan(value)) return;
    if (value > maximum_) {
        value = maximum_;
    } else if (value < minimum_) {
        value = minimum_;
    }
    SetCurrentValue(value);
}

bool AudioPluginParameter::IsOn() const { return !std::signbit(GetCurrentValue()); }

}  // namespace quorvin::marnic
