/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

namespace quorvin::marnic {

// What an LV2 plug-in declares itself to be, as a category to show: the most
// specific class of LV2's core vocabulary among `classUris` (its rdf:type
// values), labelled as that vocabulary labels it ("Compressor", "Highpass",
// "Reverb"); "Effect" for one that declares no class beyond lv2:Plugin.
std::string Lv2Category(const std::vector<std::string>& classUris);

}  // namespace quorvin::marnic
