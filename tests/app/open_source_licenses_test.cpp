// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "open_source_licenses.h"

using quorvin::marnic::kOpenSourceLicensesFileName;
using quorvin::marnic::open_source_licenses_path_for;

namespace {

// Makes the folder and an empty file under the document's name; the lookup only asks whether the
// file exists, so nothing is written, and a failed assertion here ends only this helper.
void CreateDocument(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + QString::fromUtf8(kOpenSourceLicensesFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(OpenSourceLicenses, FoundNextToTheExecutableFirstThenUnderTheInstallPrefix) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString share = prefix.filePath(QStringLiteral("share/morvane"));
    const QString name = QString::fromUtf8(kOpenSourceLicensesFileName);
    ASSERT_TRUE(QDir().mkpath(bin));

    // Three cases in turn: no document gives an empty path, one under share/morvane gives that
    // path cleaned, and one beside the executable then takes precedence over it.
    EXPECT_EQ(open_source_licenses_path_for(bin), QString()) << "no document anywhere";
    CreateDocument(share);
    // The share path is compared after QDir::cleanPath, because it is reached from bin through a
    // relative step and the lookup answers it cleaned.
    EXPECT_EQ(open_source_licenses_path_for(bin), QDir::cleanPath(share + QLatin1Char('/') + name));
    CreateDocument(bin);
    EXPECT_EQ(open_source_licenses_path_for(bin), bin + QLatin1Char('/') + name);
}

// The build puts a copy next to the executables, so a build runs like an install.
TEST(OpenSourceLicenses, TheBuildCopiesTheDocumentNextToTheExecutables) {
    const QString path =
        open_source_licenses_path_for(QStringLiteral(MORVANE_RUNTIME_OUTPUT_DIRECTORY));
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The document must be a whole HTML page; trimming lets a trailing newline follow the closing
    // tag.
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.trimmed().endsWith("</html>"));
    for (const char* component :
         {"Qt 6",     "JUCE",          "LAME",          "libmpg123", "libsndfile", "TagLib",
          "simdjson", "nlohmann-json", "libcurl",       "Roboto",    "JACK",       "ALSA",
          "zlib",     "libpng",        "libjpeg-turbo", "FLAC",      "Vorbis",     "FreeType",
          "VST3 SDK", "LV2",           "lilv",          "serd",      "sord"}) {
        // Each name need only appear somewhere in the page, as a plain substring.
        EXPECT_TRUE(html.contains(component)) << component;
    }
}

}  // namespace
