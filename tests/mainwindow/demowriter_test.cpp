// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/cataloguefolder.h"

#include "tests/support/workfolder.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The real tool, run as the first start's demo offer runs it.
const QString kTool = QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM);

TEST(DemoWriter, WritesTheDemoIntoAFolderNamedInCyrillic) {
    const WorkFolder work;
    const QString folder = work.FilePath(QStringLiteral("Мои фильмы"));
    EXPECT_EQ(WriteDemoCatalogue(kTool, folder), QString());
    EXPECT_TRUE(HoldsCatalogue(folder));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/base/posters")).isEmpty());
}

TEST(DemoWriter, PassesTheToolsRefusalOnInItsOwnWords) {
    // A folder that holds a catalogue already: the tool refuses it, naming
    // the file, whose Cyrillic folder must come through whole.
    const WorkFolder work;
    work.WriteFile(QStringLiteral("Мои фильмы/base/records.dat"), {});
    const QString message = WriteDemoCatalogue(kTool, work.FilePath(QStringLiteral("Мои фильмы")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("zarvesta-catalogue: ")))
        << message.toStdString();
    // The tool's name is said once, not once by the tool and again by the window.
    EXPECT_FALSE(message.contains(QStringLiteral("zarvesta-catalogue: zarvesta-catalogue")))
        << message.toStdString();
    EXPECT_TRUE(
        message.contains(QDir::toNativeSeparators(QStringLiteral("Мои фильмы/base/records.dat"))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("a catalogue is never overwritten")))
        << message.toStdString();
}

TEST(DemoWriter, SaysWhenThereIsNoTool) {
    const WorkFolder work;
    EXPECT_EQ(WriteDemoCatalogue({}, work.FilePath(QStringLiteral("Мои фильмы"))),
              QStringLiteral("не найдена программа zarvesta-catalogue"));
}

} // namespace
