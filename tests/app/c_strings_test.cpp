// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "c_strings.h"

using quorvin::marnic::q_string_from_owning_c_string;
using quorvin::marnic::to_utf8;

namespace {

// Holds every pointer passed to the release function, in order, so a test can check one release of
// the very pointer it handed over.
std::vector<char*> gReleased;

void RecordRelease(char* text) {
    gReleased.push_back(text);
    // strdup allocates with malloc, so free is the matching release.
    std::free(text);
}

TEST(CStrings, AnOwnedLibraryStringIsDecodedAsUtf8AndReleasedExactlyOnce) {
    gReleased.clear();
    char* text = strdup("Grüße \xF0\x9F\x8E\x99");
    EXPECT_EQ(q_string_from_owning_c_string(text, &RecordRelease), QStringLiteral("Grüße 🎙"));
    EXPECT_EQ(gReleased, std::vector<char*>{text});

    gReleased.clear();
    // A null pointer gives a null QString, and the release function must not be called for it.
    EXPECT_EQ(q_string_from_owning_c_string(nullptr, &RecordRelease), QString());
    EXPECT_TRUE(gReleased.empty()) << "nothing to release";
}

TEST(CStrings, TextForTheLibrariesIsUtf8) {
    EXPECT_EQ(to_utf8(QStringLiteral("/Musik/Grüße 🎙.wav")),
              "/Musik/Grüße \xF0\x9F\x8E\x99.wav");
    // A null QString converts to an empty std::string.
    EXPECT_EQ(to_utf8(QString()), "");
}

}  // namespace
