/*
 * Checks is_valid_utf8 against a table of byte strings, each paired with whether it must be
 * accepted: the empty string, multi-byte text and several malformed forms.
 */
#include <gtest/gtest.h>

#include "utf8.h"

TEST(Utf8, AcceptsWellFormedAndRejectsMalformedText) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain /usr/lib/vst3", true},
        {"K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\x99", true},
        {"\xFF", false},
        {"\xC3", false},              // truncated
        {"\xC0\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\x80z", false},            // stray continuation byte
    };
    // Printing the text on failure shows which case broke, since the loop keeps no index.
    for (const auto& c : cases) EXPECT_EQ(sarnet::is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}
