/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace quorvin::marnic {

// A value one thread writes and another reads, copied like a plain double.
class RelaxedDouble {
public:
    explicit RelaxedDouble(double value) : value_(value) {}
    RelaxedDouble(const RelaxedDouble& other) : value_(other.load()) {}
    RelaxedDouble& operator=(const RelaxedDouble& other) {
        store(other.load());
        return *this;
    }
    double load() const { return value_.load(std::memory_order_relaxed); }
    void store(double value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<double> value_;
};

// One parameter of a built-in effect. The current value is written on the main
// thread (editor, state restore) and read by the audio thread.
class AudioPluginParameter {
public:
    // A continuous parameter.
    AudioPluginParameter(std::string name, std::string valueSuffix, double defaultValue,
                         double minimum, double maximum);
    // An on/off parameter: -1.0 is off, 1.0 is on.
    AudioPluginParameter(std::string name, bool initiallyOn);
    // One of a few values (a slope, a mains frequency), in ascending order.
    AudioPluginParameter(std::string name, std::string valueSuffix, std::vector<double> choices,
                         double defaultValue);

    const std::string& GetName() const { return name_; }
    const std::string& GetValueSuffix() const { return valueSuffix_; }
    double GetDefaultValue() const { return defaultValue_; }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    bool IsDiscrete() const { return discrete_; }
    // Empty unless the parameter is a choice.
    const std::vector<double>& GetChoices() const { return choices_; }

    double GetCurrentValue() const { return currentValue_.load(); }
    void SetCurrentValue(double value) { currentValue_.store(value); }
    // Stores `value` limited to [minimum, maximum], or the nearest choice; NaN is ignored.
    void SetCurrentValueClamped(double value);
    // On/off parameters are on for any value whose sign bit is clear (>= +0.0).
    bool IsOn() const;

private:
    std::string name_;
    std::string valueSuffix_;
    double defaultValue_;
    double minimum_;
    double maximum_;
    bool discrete_;
    std::vector<double> choices_;
    RelaxedDouble currentValue_;
};

}  // namespace quorvin::marnic
