// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of the tool, run by bash itself: sourced, it completes
// the commands, the options of a command and their values, and folders and
// files where the arguments want them.
#include "tests/support/workfolder.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Sources the script in a bash of its own in the work folder, runs `script`
// there and returns what it printed.
QString InBash(const QString& script) {
    QProcess bash;
    bash.start(
        QStringLiteral("bash"),
        {QStringLiteral("--norc"), QStringLiteral("-c"),
         QStringLiteral("source '%1' && %2").arg(QStringLiteral(ZARVESTA_COMPLETION), script)});
    EXPECT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().constData();
    return QString::fromUtf8(bash.readAllStandardOutput());
}

TEST(Completion, IsRegisteredForTheTool) {
    EXPECT_EQ(InBash(QStringLiteral("complete -p zarvesta-catalogue")),
              "complete -o filenames -F _zarvesta_catalogue zarvesta-catalogue\n");
}

struct TCompletion {
    const char* Case;
    const char* Words; // the command line, the last word the one completed
    const char* Reply; // the completions, sorted, one space between
};

class Completes : public ::testing::TestWithParam<TCompletion> {};

TEST_P(Completes, WhatTheArgumentWants) {
    WorkFolder work;
    work.MakeFolder("catalogue");
    work.MakeFolder("cats");
    work.WriteFile("films.csv", "Title\r\n");
    const QString words = QString::fromUtf8(GetParam().Words);
    const QString reply = InBash(
        QStringLiteral("COMP_WORDS=(%1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                       "_zarvesta_catalogue; printf '%s\\n' \"${COMPREPLY[@]}\" | sort | xargs")
            .arg(words));
    EXPECT_EQ(reply.trimmed().toStdString(), GetParam().Reply) << words.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Completes,
    ::testing::Values(
        TCompletion{"Command", "zarvesta-catalogue ex", "export"},
        TCompletion{"EveryCommand", "zarvesta-catalogue ''",
                    "--help --version check compact demo export help import info poster remove"},
        TCompletion{"OptionOfTheCommand", "zarvesta-catalogue import cat --",
                    "--help --posters --replace --strict --truncate"},
        TCompletion{"ValueOfAnOption", "zarvesta-catalogue export catalogue --format ''",
                    "csv json"},
        TCompletion{"ValueAfterAnEqualsSign", "zarvesta-catalogue export --format = c", "csv"},
        TCompletion{"FolderOfACommand", "zarvesta-catalogue check ''", "catalogue cats"},
        TCompletion{"FolderAfterAnOptionAndItsValue", "zarvesta-catalogue export --format csv ca",
                    "catalogue cats"},
        TCompletion{"FileOfTheImport", "zarvesta-catalogue import catalogue f", "films.csv"},
        TCompletion{"FolderOfPostersOption", "zarvesta-catalogue import --posters c",
                    "catalogue cats"},
        TCompletion{"CommandOfHelp", "zarvesta-catalogue help i", "import info"},
        TCompletion{"NothingForANumber", "zarvesta-catalogue demo catalogue --films ''", ""},
        TCompletion{"NothingForTheFilmsToRemove", "zarvesta-catalogue remove catalogue ''", ""},
        TCompletion{"OptionOfRemove", "zarvesta-catalogue remove catalogue 3-7 --d", "--dry-run"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace
