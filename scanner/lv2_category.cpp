// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2_category.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvin::marnic {

namespace {

// Every class URI considered must start with this prefix; the remainder is the name looked up in
// kClasses, e.g. "…lv2core#ReverbPlugin" gives "ReverbPlugin".
constexpr std::string_view kCore = "http://lv2plug.in/ns/lv2core#";

// One node of the class tree. Following parent links climbs to "Plugin", which has no entry of its
// own, so looking it up ends the climb.
struct PluginClass {
    std::string_view name;    // after the core vocabulary's prefix
    std::string_view parent;  // the same, "Plugin" at the root
    std::string_view label;   // as the vocabulary labels it
};

// LV2's plug-in classes with their labels and parents.
constexpr std::array<PluginClass, 38> kClasses{{
    {"AllpassPlugin", "FilterPlugin", "Allpass"},
    {"AmplifierPlugin", "DynamicsPlugin", "Amplifier"},
    {"AnalyserPlugin", "UtilityPlugin", "Analyser"},
    {"BandpassPlugin", "FilterPlugin", "Bandpass"},
    {"ChorusPlugin", "ModulatorPlugin", "Chorus"},
    {"CombPlugin", "FilterPlugin", "Comb"},
    {"CompressorPlugin", "DynamicsPlugin", "Compressor"},
    {"ConstantPlugin", "GeneratorPlugin", "Constant"},
    {"ConverterPlugin", "UtilityPlugin", "Converter"},
    {"DelayPlugin", "Plugin", "Delay"},
    {"DistortionPlugin", "Plugin", "Distortion"},
    {"DynamicsPlugin", "Plugin", "Dynamics"},
    {"EQPlugin", "FilterPlugin", "Equaliser"},
    {"EnvelopePlugin", "DynamicsPlugin", "Envelope"},
    {"ExpanderPlugin", "DynamicsPlugin", "Expander"},
    {"FilterPlugin", "Plugin", "Filter"},
    {"FlangerPlugin", "ModulatorPlugin", "Flanger"},
    {"FunctionPlugin", "UtilityPlugin", "Function"},
    {"GatePlugin", "DynamicsPlugin", "Gate"},
    {"GeneratorPlugin", "Plugin", "Generator"},
    {"HighpassPlugin", "FilterPlugin", "Highpass"},
    {"InstrumentPlugin", "GeneratorPlugin", "Instrument"},
    {"LimiterPlugin", "DynamicsPlugin", "Limiter"},
    {"LowpassPlugin", "FilterPlugin", "Lowpass"},
    {"MIDIPlugin", "Plugin", "MIDI"},
    {"MixerPlugin", "UtilityPlugin", "Mixer"},
    {"ModulatorPlugin", "Plugin", "Modulator"},
    {"MultiEQPlugin", "EQPlugin", "Multiband"},
    {"OscillatorPlugin", "GeneratorPlugin", "Oscillator"},
    {"ParaEQPlugin", "EQPlugin", "Parametric"},
    {"PhaserPlugin", "ModulatorPlugin", "Phaser"},
    {"PitchPlugin", "SpectralPlugin", "Pitch Shifter"},
    {"ReverbPlugin", "DelayPlugin", "Reverb"},
    {"SimulatorPlugin", "Plugin", "Simulator"},
    {"SpatialPlugin", "Plugin", "Spatial"},
    {"SpectralPlugin", "Plugin", "Spectral"},
    {"UtilityPlugin", "Plugin", "Utility"},
    {"WaveshaperPlugin", "DistortionPlugin", "Waveshaper"},
}};

// A linear search over the 38 entries. It returns nullptr for a name not in the table, including
// "Plugin" itself.
const PluginClass* Find(std::string_view name) {
    const auto found = std::find_if(kClasses.begin(), kClasses.end(),
                                    [name](const PluginClass& c) { return c.name == name; });
    return found != kClasses.end() ? &*found : nullptr;
}

// How many steps `name` lies below lv2:Plugin.
int Depth(std::string_view name) {
    // Counts the table entries met while climbing parents. ReverbPlugin → DelayPlugin → Plugin
    // gives 2, ParaEQPlugin → EQPlugin → FilterPlugin → Plugin gives 3, and an unknown name gives
    // 0.
    int depth = 0;
    // The cap of 8 bounds the climb even if parent links formed a loop; the deepest chain in the
    // table is 3.
    for (const PluginClass* c = Find(name); c != nullptr && depth < 8; c = Find(c->parent))
        ++depth;
    return depth;
}

}  // namespace

// Each core-vocabulary type is looked up, and the deepest known class wins. On equal depth the one
// listed first in classUris stays, because only a strictly greater depth replaces best.
std::string Lv2Category(const std::vector<std::string>& classUris) {
    const PluginClass* best = nullptr;
    for (const std::string& uri : classUris) {
        // Classes from other vocabularies are ignored, whatever they declare.
        if (!std::string_view(uri).starts_with(kCore))
            continue;
        const PluginClass* c = Find(std::string_view(uri).substr(kCore.size()));
        // Example: {lv2:Plugin, lv2:DelayPlugin, lv2:ReverbPlugin}. Plugin is not in the table,
        // Delay sets best at depth 1, and Reverb at depth 2 replaces it, giving "Reverb".
        if (c != nullptr && (best == nullptr || Depth(c->name) > Depth(best->name)))
            best = c;
    }
    // An empty list, only lv2:Plugin or only foreign URIs leave best null, giving "Effect".
    return std::string(best != nullptr ? best->label : "Effect");
}

}  // namespace quorvin::marnic
