// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "morvane/c_guard.h"
#include "morvane/owned_c_string.h"

namespace morvane {
namespace {

// A thrown type outside the std::exception hierarchy, so the report receives no what() text.
struct NotAnException {};

TEST(CGuard, AnswersTheResultOrTheFallbackAndReportsWhatEscaped) {
    std::optional<std::string> reported;
    // The report is given what() of a std::exception or null for anything else; the lambda maps
    // null to a marker so each case can be compared as text.
    auto report = [&](const char* what) {
        reported = what != nullptr ? what : "(not a std::exception)";
    };

    const auto five = [] { return 5; };
    const auto disk_full = []() -> int { throw std::runtime_error("disk full"); };
    const auto odd_throw = []() -> int { throw NotAnException{}; };

    // On success guarded returns the callable's value and reports nothing; on a throw it returns
    // the fallback.
    EXPECT_EQ(guarded(-1, five, report), 5);
    EXPECT_EQ(reported, std::nullopt);
    EXPECT_EQ(guarded(-1, disk_full, report), -1);
    EXPECT_EQ(reported, "disk full");
    EXPECT_EQ(guarded(-1, odd_throw, report), -1);
    EXPECT_EQ(reported, "(not a std::exception)");

    // Cleared so that a value left over from the guarded calls cannot satisfy the next check.
    reported.reset();
    bool ran = false;
    guarded_void([&] { ran = true; }, report);
    EXPECT_TRUE(ran);
    EXPECT_EQ(reported, std::nullopt);
    guarded_void([] { throw std::bad_alloc(); }, report);
    // Compared with what() of a fresh bad_alloc because that text is implementation-defined.
    EXPECT_EQ(reported, std::bad_alloc().what());
    guarded_void([] { throw 3; }, report);
    EXPECT_EQ(reported, "(not a std::exception)");
}

// Passes simply by returning: an exception from the report itself must not leave guarded or
// guarded_void.
TEST(CGuard, AReportThatThrowsStaysInside) {
    const auto failing_report = [](const char*) { throw std::runtime_error("cannot log"); };
    const auto throwing = []() -> const char* { throw 1; };
    EXPECT_EQ(guarded<const char*>("fallback", throwing, failing_report),
              std::string_view("fallback"));
    guarded_void([] { throw std::logic_error("x"); }, failing_report);
}

template <class Allocation>
class OwnedCString : public testing::Test {};
using Allocations = testing::Types<MallocCString, NewArrayCString>;
// Every case runs against both allocation kinds, each with its own release.
TYPED_TEST_SUITE(OwnedCString, Allocations);

TYPED_TEST(OwnedCString, CopiesTheTextAndDeliversTextWithANulAsEmpty) {
    struct Case {
        std::string_view text;
        const char* delivered;
    };
    // The third case holds a NUL inside the view, and the copy is expected to come back empty
    // instead of cut at the NUL.
    const Case cases[] = {
        {"Intro \xE2\x80\x94 Part", "Intro \xE2\x80\x94 Part"},
        {"", ""},
        {std::string_view("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        char* copy = owned_c_string<TypeParam>(c.text);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.delivered);
        // The copy must be fresh storage, never the caller's buffer.
        EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(c.text.data()));
        TypeParam::release(copy);  // the matching release (checked under the address sanitizer)
    }
    // Releasing null must be accepted for either kind.
    TypeParam::release(nullptr);
}

}  // namespace
}  // namespace morvane
