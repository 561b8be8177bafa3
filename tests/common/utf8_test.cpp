// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "morvane/utf8.h"

TEST(Utf8, AcceptsWellFormedAndRejectsMalformedText) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain /usr/lib/vst3", true},
        {"K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\x99", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last one there is
        {"\xFF", false},
        {"\xC3", false},                  // truncated
        {"abc\xE2\x82", false},           // truncated at the end
        {"\xC0\xAF", false},              // overlong '/'
        {"\xE0\x80\xAF", false},          // overlong '/' in three bytes
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // five-byte form
        {"a\x80z", false},                // stray continuation byte
        {"\xC3(", false},                 // lead byte without its continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvane::is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
    }
}

TEST(Utf8, CStringsThatAreMissingOrInvalidHaveNoText) {
    EXPECT_EQ(morvane::utf8_view(nullptr), std::nullopt);
    EXPECT_EQ(morvane::utf8_view("b\xE9"), std::nullopt);  // Latin-1
    EXPECT_EQ(morvane::utf8_view("b\xC3\xA9"), "b\xC3\xA9");
    EXPECT_EQ(morvane::utf8_view(""), "");

    EXPECT_EQ(morvane::utf8_or_empty(nullptr), "");
    EXPECT_EQ(morvane::utf8_or_empty("b\xE9"), "");
    EXPECT_EQ(morvane::utf8_or_empty("/tmp/a.wav"), "/tmp/a.wav");
}
