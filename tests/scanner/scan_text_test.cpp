// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner's text encodings and folder rules on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lv2_category.h"
#include "plugin_search_folders.h"
#include "scan_records.h"
#include "scan_text.h"

namespace quorvin::marnic {
namespace {

// The cases include a lone "%" and the literal text "%41". They only decode back unchanged if the
// encoding escapes "%" itself, as well as whitespace, control bytes and non-ASCII bytes.
TEST(ScanText, AnyTextRoundTripsThroughAField) {
    const std::string cases[] = {
        "",
        "-",
        "/usr/lib/lv2/plain.lv2",
        "with space",
        "line\nbreak",
        "%",
        "%41 and %zz",
        "tab\there\r",
        "\x01\x7f",
        "Zürich ☃ 音",
    };
    for (const auto& text : cases) {
        const std::string field = EncodeField(text);
        EXPECT_EQ(field.find_first_of(" \n\r\t"), std::string::npos) << field;
        EXPECT_EQ(DecodeField(field), text) << field;
        // Joining two fields with a space checks that SplitFields splits at that space only, since
        // no encoded field contains one.
        const std::string line = field + " " + field;
        const auto fields = SplitFields(line);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(DecodeField(fields[1]), text);
    }
    // A truncated escape or a non-hex digit makes decoding fail, not yield a guess.
    EXPECT_EQ(DecodeField("%4"), std::nullopt);
    EXPECT_EQ(DecodeField("%G0"), std::nullopt);
}

// Line breaks and tabs become spaces, other control characters are dropped, and the ends are
// trimmed. So " ESC[1mBoldESC[0m " keeps only "[1mBold[0m". The invalid byte 0xFF and the
// noncharacter U+FFFE (EF BF BE) are removed, while valid UTF-8 such as "Grüße" stays.
TEST(ScanText, NamesBecomeTextXmlCanCarry) {
    const std::pair<std::string, std::string> cases[] = {
        {"Plain Name", "Plain Name"},
        {"Back\bspace", "Backspace"},
        {"Two\nLines\tand tab", "Two Lines and tab"},
        {" \x1b[1mBold\x1b[0m ", "[1mBold[0m"},
        {"Bad \xff byte", "Bad  byte"},
        {"Not a char \xef\xbf\xbe!", "Not a char !"},
        {"Grüße", "Grüße"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(XmlSafeName(name), expected) << name;
        EXPECT_TRUE(IsXmlRepresentable(XmlSafeName(name)));
    }
    // XML can write a line break as a character reference, but XML 1.0 has no way to carry a
    // backspace at all.
    EXPECT_TRUE(IsXmlRepresentable("/a/line\nbreak.vst3"));
    EXPECT_FALSE(IsXmlRepresentable("/a/back\bspace.vst3"));
}

TEST(ScanText, Utf8ReadAsLatin1IsReadAgain) {
    const std::pair<std::string, std::string> cases[] = {
        {"\u00ce\u00bc-Law Compressor", "\u03bc-Law Compressor"},  // "Î¼": the bytes of "μ"
        // "Größe": ß is C3 9F, and 9F reads as the control character U+009F.
        {"Gr\u00c3\u00b6\u00c3\xc2\x9f"
         "e",
         "Gr\u00f6\u00dfe"},
        {"Plain Name", "Plain Name"},
        {"Caf\u00e9", "Caf\u00e9"},                          // a lone é: not UTF-8 bytes
        {"\u03bc-Law Compressor", "\u03bc-Law Compressor"},  // already right
        {"Bad \xff byte", "Bad \xff byte"},
    };
    // Text whose Latin-1 characters are not the bytes of a UTF-8 sequence, and text that is
    // already right, must come back unchanged.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Utf8ReadAsLatin1Repaired(text), expected) << text;
        // Repairing the result again changes nothing, so a name that has already been repaired is
        // safe to pass through twice.
        EXPECT_EQ(Utf8ReadAsLatin1Repaired(expected), expected) << "again: " << text;
    }
}

// The path contains a line break, the plug-in field is empty, and the fingerprint has a negative
// part, so each must survive encoding.
TEST(ScanRecords, FailedPluginsRoundTripAndForeignLinesAreIgnored) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("morvane-failed-" + std::to_string(getpid()) + ".txt");
    const std::vector<FailedPlugin> failed{
        {"VST3", "/v/new\nline.vst3", "", {12, 34}, "crashed"},
        {"LV2", "/l/b b.lv2", "urn:x:y", {0, -1}, "hung"},
    };
    ASSERT_TRUE(WriteFailedPlugins(path, failed));
    { std::ofstream(path, std::ios::app) << "/old/format/one/path/a/line.vst3\n"; }
    const auto read = ReadFailedPlugins(path);
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].format, failed[i].format);
        EXPECT_EQ(read[i].bundle, failed[i].bundle);
        EXPECT_EQ(read[i].plugin, failed[i].plugin);
        EXPECT_EQ(read[i].fingerprint, failed[i].fingerprint);
        EXPECT_EQ(read[i].reason, failed[i].reason);
    }
    std::filesystem::remove(path);
}

TEST(Lv2Folders, Lv2PathWinsAndEachFolderCountsOnce) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("morvane-lv2-folders-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "home" / "c");
    std::filesystem::create_directories(root / "home" / ".lv2");
    std::filesystem::create_directory_symlink(root / "a", root / "a-link");
    const std::string a = (root / "a").string();
    const std::string home = (root / "home").string();

    // The path has an empty element ("::"), a missing folder, a link to a, and "~/c". Only a and
    // home/c are expected: empty and missing entries are dropped, the link resolves to a folder
    // already listed, and "~" expands to the given home.
    const std::string lv2Path =
        a + "::" + (root / "missing").string() + ":" + (root / "a-link").string() + ":~/c";
    EXPECT_EQ(Lv2SearchFolders(lv2Path.c_str(), home), (std::vector<std::string>{a, home + "/c"}));

    // Unset or empty: the standard folders that exist, each of them, the user's first.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        const auto folders = Lv2SearchFolders(unset, home);
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(folders.front(), home + "/.lv2");
        EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/lib/lv2"), folders.end());
        // When LV2_PATH is unset or empty, its folders play no part, so a must not appear.
        EXPECT_EQ(std::find(folders.begin(), folders.end(), a), folders.end());
    }
    std::filesystem::remove_all(root);
}

}  // namespace
// The most specific of LV2's classes a plug-in declares names its category.
TEST(Lv2Category, TheMostSpecificDeclaredClassIsShown) {
    const std::string core = "http://lv2plug.in/ns/lv2core#";
    struct Case {
        std::vector<std::string> classes;
        std::string category;
    };
    // Order does not matter: the most specific class wins, as ParaEQPlugin gives "Parametric" over
    // EQ and Filter. Unknown core classes and classes outside lv2core are ignored, and no usable
    // class gives "Effect".
    const Case cases[] = {
        {{core + "Plugin", core + "CompressorPlugin"}, "Compressor"},
        {{core + "DynamicsPlugin", core + "CompressorPlugin"}, "Compressor"},
        {{core + "CompressorPlugin", core + "DynamicsPlugin"}, "Compressor"},
        {{core + "FilterPlugin", core + "EQPlugin", core + "ParaEQPlugin"}, "Parametric"},
        {{core + "ReverbPlugin"}, "Reverb"},
        {{core + "HighpassPlugin"}, "Highpass"},
        {{core + "Plugin"}, "Effect"},
        {{"http://example.org/ns#CompressorPlugin"}, "Effect"},
        {{core + "NoSuchPlugin", core + "GatePlugin"}, "Gate"},
        {{}, "Effect"},
    };
    // The expected category labels each failure.
    for (const Case& c : cases)
        EXPECT_EQ(Lv2Category(c.classes), c.category) << c.category;
}

}  // namespace quorvin::marnic
