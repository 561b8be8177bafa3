/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin::marnic {

// The scanner's text files and its worker's reports are lines of fields
// separated by single spaces. A field is percent-encoded so that any path or
// identifier round-trips, whatever bytes it holds (spaces, newlines, '%'):
// every byte below '!' and 0x7f becomes "%XX", as does '%' itself. An empty
// field is written as "-", and a field that is "-" itself as "%2D".
std::string EncodeField(std::string_view text);
std::optional<std::string> DecodeField(std::string_view field);

// The fields of one line, still encoded.
std::vector<std::string_view> SplitFields(std::string_view line);

// Text as it may stand in an XML 1.0 document: characters that XML cannot carry
// (control characters other than tab, line feed and carriage return; U+FFFE,
// U+FFFF, malformed UTF-8) are dropped, and tabs and line breaks, which do not
// belong in a name, become spaces. Leading and trailing spaces go.
std::string XmlSafeName(std::string_view utf8);
// Whether the text can stand in an XML 1.0 attribute unchanged (after escaping):
// a path that cannot is not listed, because no reader could get it back.
bool IsXmlRepresentable(std::string_view utf8);

// JUCE's LV2 host makes a plug-in's name, author and category from the UTF-8
// bytes of its description as if each byte were a character (Latin-1), so "μ"
// arrives as "Î¼". Answers those bytes read as UTF-8 again. Text that cannot be
// such a misreading (a character past U+00FF, or bytes that are not UTF-8, as in
// a correctly read "Café") comes back unchanged, so repairing twice is harmless.
std::string Utf8ReadAsLatin1Repaired(std::string_view utf8);

}  // namespace quorvin::marnic
