// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_effect_description.h"

#include <cctype>
#include <utility>

#include "bundled_compressor_instance.h"
#include "bundled_de_esser_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "bundled_noise_reduction_instance.h"

namespace quorvin::marnic {
namespace {

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values;
// each byte is mapped on its own, using the current C locale.
std::string lowercase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

BundledEffectDescription::BundledEffectDescription(std::string portableId, std::string name,
                                                   std::string version)
    : portableId_(std::move(portableId)), name_(std::move(name)), version_(std::move(version)) {}

std::string BundledEffectDescription::GetNameLowercase() const {
    return lowercase(name_);
}

std::string BundledEffectDescription::GetManufacturerNameLowercase() const {
    return lowercase(manufacturerName_);
}

// The loader argument is unused; the portable id is compared by content against each effect's
// kPortableId, and the first match picks the class.
std::unique_ptr<AbstractPluginInstance> BundledEffectDescription::CreatePluginInstance(
    const AudioPluginLoader&, double sampleRate, int numChannels, int maximumBlockSize) const {
    std::unique_ptr<BundledEffectInstance> instance;
    if (portableId_ == BundledCompressorInstance::kPortableId) {
        instance = std::make_unique<BundledCompressorInstance>();
    } else if (portableId_ == BundledNoiseGateInstance::kPortableId) {
        instance = std::make_unique<BundledNoiseGateInstance>();
    } else if (portableId_ == BundledLimiterInstance::kPortableId) {
        instance = std::make_unique<BundledLimiterInstance>();
    } else if (portableId_ == BundledGainInstance::kPortableId) {
        instance = std::make_unique<BundledGainInstance>();
    } else if (portableId_ == BundledNoiseReductionInstance::kPortableId) {
        instance = std::make_unique<BundledNoiseReductionInstance>();
    } else if (portableId_ == BundledHighPassInstance::kPortableId) {
        instance = std::make_unique<BundledHighPassInstance>();
    } else if (portableId_ == BundledDeEsserInstance::kPortableId) {
        instance = std::make_unique<BundledDeEsserInstance>();
    } else if (portableId_ == BundledHumRemovalInstance::kPortableId) {
        instance = std::make_unique<BundledHumRemovalInstance>();
    } else {
        // An unknown id yields no instance, and nothing is prepared.
        return nullptr;
    }
    // The instance is prepared with the host's sample rate, channel count and block size before it
    // is returned, so the caller can process with it at once.
    instance->Prepare(sampleRate, numChannels, maximumBlockSize);
    return instance;
}

}  // namespace quorvin::marnic
