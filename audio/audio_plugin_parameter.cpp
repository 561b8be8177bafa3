// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_parameter.h"

#include <cmath>
#include <utility>

namespace quorvin::marnic {

AudioPluginParameter::AudioPluginParameter(std::string name, std::string valueSuffix,
                                           double defaultValue, double minimum, double maximum)
    : name_(std::move(name)),
      valueSuffix_(std::move(valueSuffix)),
      defaultValue_(defaultValue),
      minimum_(minimum),
      maximum_(maximum),
      discrete_(false),
      currentValue_(defaultValue) {}

// Off and on sit at the two ends of the range [-1, 1]; the delegated constructor sets discrete_ to
// false, so it is set here afterwards.
AudioPluginParameter::AudioPluginParameter(std::string name, bool initiallyOn)
    : AudioPluginParameter(std::move(name), std::string(), initiallyOn ? 1.0 : -1.0, -1.0, 1.0) {
    discrete_ = true;
}

// The choices must be non-empty and ascending, because the first and last become the minimum and
// maximum.
AudioPluginParameter::AudioPluginParameter(std::string name, std::string valueSuffix,
                                           std::vector<double> choices, double defaultValue)
    : AudioPluginParameter(std::move(name), std::move(valueSuffix), defaultValue, choices.front(),
                           choices.back()) {
    discrete_ = true;
    choices_ = std::move(choices);
}

void AudioPluginParameter::SetCurrentValueClamped(double value) {
    // NaN has no place in a range; it would silence or poison the DSP.
    if (std::isnan(value))
        return;
    if (!choices_.empty()) {
        // A restored value between two choices takes the nearer one.
        double nearest = choices_.front();
        // The strict comparison keeps the earlier choice on a tie: with choices {50, 60}, a value
        // of 55 stays at 50.
        for (double choice : choices_) {
            if (std::abs(choice - value) < std::abs(nearest - value))
                nearest = choice;
        }
        SetCurrentValue(nearest);
        return;
    }
    // An on/off parameter has no choices and ends up here, so with range [-1, 1] a value of 0.3 is
    // kept as is and IsOn reads it as on.
    if (value > maximum_) {
        value = maximum_;
    } else if (value < minimum_) {
        value = minimum_;
    }
    SetCurrentValue(value);
}

// Only the sign bit decides, so -0.0 counts as off and +0.0 as on.
bool AudioPluginParameter::IsOn() const {
    return !std::signbit(GetCurrentValue());
}

}  // namespace quorvin::marnic
