// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <memory>
#include <vector>

#include "qml_view_context.h"

using quorvin::marnic::QmlViewContext;

namespace {

// Only the exact text "Ctrl" is renamed, and only to "Cmd" on Apple builds. Lowercase,
// combinations such as "Ctrl+S", other keys and the empty string come back unchanged.
// portableFontPointSize returns 13.5 unchanged here.
TEST(QmlViewContext, NamesTheCommandKeyOnlyOnMacOs) {
    const QmlViewContext context;
#if defined(__APPLE__)
    const QString control = QStringLiteral("Cmd");
#else
    const QString control = QStringLiteral("Ctrl");
#endif
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Ctrl"), control},
        {QStringLiteral("ctrl"), QStringLiteral("ctrl")},
        {QStringLiteral("Ctrl+S"), QStringLiteral("Ctrl+S")},
        {QStringLiteral("Alt"), QStringLiteral("Alt")},
        {QString(), QString()}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(context.platformSpecificKeyName(key), expected) << key.toStdString();
    EXPECT_EQ(context.portableFontPointSize(13.5), 13.5);
}

// Only the folder and the final extension are removed, so the inner dot in "My Show.final" stays.
// A name with no extension, such as "Untitled", comes back whole.
TEST(QmlViewContext, FileNamesDropTheFolderAndOnlyTheLastExtension) {
    const QmlViewContext context;
    const QString path = QStringLiteral("/x/My Show.final.morvane");
    const QUrl url = QUrl::fromLocalFile(path);

    EXPECT_EQ(context.getFileName(path), QStringLiteral("My Show.final"));
    EXPECT_EQ(context.getFileNameWithExtension(path), QStringLiteral("My Show.final.morvane"));
    EXPECT_EQ(context.getFileName(url), QStringLiteral("My Show.final"));
    // A URL's caller shows the project name: no extension here either.
    EXPECT_EQ(context.getFileNameWithExtension(url), QStringLiteral("My Show.final"));
    EXPECT_EQ(context.getFileName(QStringLiteral("Untitled")), QStringLiteral("Untitled"));
}

// QML reaches the helpers through a context property. A JavaScript string selects the path
// overload, which keeps the extension, while Qt.url selects the QUrl overload, which drops it. The
// %20 in the URL comes back as a space, and the integer 11 comes back as 11.0.
TEST(QmlViewContext, QmlReachesEveryHelperAndPicksTheOverloadByArgumentType) {
    QQmlEngine engine;
    QmlViewContext context;
    engine.rootContext()->setContextProperty(QStringLiteral("viewContext"), &context);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string key: viewContext.platformSpecificKeyName("ctrl")
            property real size: viewContext.portableFontPointSize(11)
            property string fromPath: viewContext.getFileNameWithExtension("/x/My Show.final.morvane")
            property string fromUrl: viewContext.getFileNameWithExtension(Qt.url("file:///x/My%20Show.final.morvane"))
        })",
                      QUrl());
    // create() answers null when the QML fails to build; errorString then explains why, and the
    // unique_ptr frees the object.
    const std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("key").toString(), QStringLiteral("ctrl"));
    EXPECT_EQ(object->property("size").toDouble(), 11.0);
    EXPECT_EQ(object->property("fromPath").toString(), QStringLiteral("My Show.final.morvane"));
    EXPECT_EQ(object->property("fromUrl").toString(), QStringLiteral("My Show.final"));
}

}  // namespace
