// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "plugin_file_locations.h"

using quorvin::marnic::plugin_scanner_executable_path_for;

namespace {

void CreateProgram(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A build keeps the scanner next to the executable; an install keeps it among the
// helper programs under the same prefix. A missing one is looked for where the
// install puts it, so the failed start names that place.
TEST(PluginScannerLocation, NextToTheExecutableFirstThenWhereTheInstallPutsIt) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString installed =
        prefix.filePath(QStringLiteral("libexec/morvane/MorvanePluginScanner"));
    const QString beside = bin + QStringLiteral("/MorvanePluginScanner");
    ASSERT_TRUE(QDir().mkpath(bin));

    EXPECT_EQ(plugin_scanner_executable_path_for(bin), installed) << "neither exists";
    CreateProgram(installed);
    EXPECT_EQ(plugin_scanner_executable_path_for(bin), installed);
    CreateProgram(beside);
    EXPECT_EQ(plugin_scanner_executable_path_for(bin), beside);
}

}  // namespace
