// SPDX-License-Identifier: GPL-3.0-or-later
// The bash and zsh completions of the tool, run by the shells themselves:
// loaded, each completes the commands, the options of a command and their
// values, and folders and files where the arguments want them.
#include "tests/support/workfolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#ifndef _WIN32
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

// A zsh of its own that loads the completions of the folder with compinit,
// then runs `script` there and returns what it printed.
QString InZsh(const QString& script, const QString& folder = QString()) {
    QProcess zsh;
    if (!folder.isEmpty())
        zsh.setWorkingDirectory(folder);
    zsh.start(QStringLiteral("zsh"),
              {QStringLiteral("-f"), QStringLiteral("-c"), script, QStringLiteral("zsh"),
               QStringLiteral(ZARVESTA_ZSH_COMPLETIONS)});
    EXPECT_TRUE(zsh.waitForFinished(30000));
    EXPECT_EQ(zsh.exitCode(), 0) << zsh.readAllStandardError().constData();
    return QString::fromUtf8(zsh.readAllStandardOutput());
}

TEST(ZshCompletion, IsRegisteredForTheTool) {
    EXPECT_EQ(InZsh(QStringLiteral("fpath=($1 $fpath); autoload -U compinit; compinit -u -D; "
                                   "print -r -- $_comps[zarvesta-catalogue]")),
              "_zarvesta-catalogue\n");
}

// Types the line and a tab into an interactive zsh on a terminal of its own
// and prints every match its completion adds: compadd is wrapped to print
// them, and a key bound after the tab marks the end. The markers are typed in
// two pieces, so that the echo of the typed text never matches them.
const char* const ZshMatches = R"(
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z "PROMPT=''; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z 'compadd() {
    if (( ${@[(I)-[a-zA-Z]#[OAD]*]} )); then builtin compadd "$@"; return; fi
    local -a hits; builtin compadd -O hits "$@"; print -rl -- "HIT""::"${^hits}
    builtin compadd "$@"; }'
zpty -w z 'end-of-test() { print -r -- "END""::"; }; zle -N end-of-test; bindkey "^X" end-of-test'
zpty -w -n z "$2"$'\t\C-x'
zpty -r z out '*END::*'
zpty -d z
print -r -- "$out" | tr -d '\r' | sed -n 's/^.*HIT:://p' | sort -u | paste -sd ' '
)";

struct TCompletion {
    const char* Case;
    const char* Line;               // as typed before the tab: a space at the end starts a new word
    const char* Reply;              // the completions, sorted, one space between
    const char* ZshReply = nullptr; // where zsh's differ
};

void PrintTo(const TCompletion& completion, std::ostream* out) {
    *out << completion.Case;
}

// The words bash hands the completion for the line, quoted: "=" is a word
// of its own, as bash's word breaks make it.
QString BashWords(const QString& line) {
    QStringList words;
    for (const QString& word : line.split(' ')) {
        const qsizetype equals = word.indexOf('=');
        const QStringList parts =
            equals < 0 ? QStringList{word}
                       : QStringList{word.left(equals), QStringLiteral("="), word.mid(equals + 1)};
        for (const QString& part : parts)
            words << "'" + part + "'";
    }
    return words.join(' ');
}

class Completes : public ::testing::TestWithParam<TCompletion> {
protected:
    void SetUp() override {
        work.MakeFolder("catalogue");
        work.MakeFolder("cats");
        work.WriteFile("films.csv", "Title\r\n");
    }

    WorkFolder work;
};

TEST_P(Completes, WhatTheArgumentWantsInBash) {
    const QString words = BashWords(QString::fromUtf8(GetParam().Line));
    const QString reply = InBash(
        QStringLiteral("COMP_WORDS=(%1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                       "_zarvesta_catalogue; printf '%s\\n' \"${COMPREPLY[@]}\" | sort | xargs")
            .arg(words));
    EXPECT_EQ(reply.trimmed().toStdString(), GetParam().Reply) << words.toStdString();
}

TEST_P(Completes, WhatTheArgumentWantsInZsh) {
    const QString script =
        QStringLiteral("set -- \"$1\" '%1'\n").arg(GetParam().Line) + QString::fromUtf8(ZshMatches);
    EXPECT_EQ(InZsh(script, work.Path()).trimmed().toStdString(),
              GetParam().ZshReply ? GetParam().ZshReply : GetParam().Reply);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Completes,
    ::testing::Values(
        TCompletion{"Command", "zarvesta-catalogue ex", "export"},
        // zsh offers options only to a word that starts with "-".
        TCompletion{
            "EveryCommand", "zarvesta-catalogue ",
            "--help --version check compact demo export help import info poster remove site",
            "check compact demo export help import info poster remove site"},
        TCompletion{"OptionOfTheTool", "zarvesta-catalogue -", "--help --version"},
        TCompletion{"OptionOfTheCommand", "zarvesta-catalogue import cat --",
                    "--duplicates --follow-links --help --posters --replace --strict --truncate"},
        TCompletion{"OptionOfTheImportByItsStart", "zarvesta-catalogue import cat f.csv --du",
                    "--duplicates"},
        TCompletion{"ValueOfAnOption", "zarvesta-catalogue export catalogue --format ", "csv json"},
        TCompletion{"ValueAfterAnEqualsSign", "zarvesta-catalogue export --format=c", "csv"},
        TCompletion{"FolderOfACommand", "zarvesta-catalogue check ", "catalogue cats"},
        TCompletion{"FolderAfterAnOptionAndItsValue", "zarvesta-catalogue export --format csv ca",
                    "catalogue cats"},
        TCompletion{"FileOfTheImport", "zarvesta-catalogue import catalogue f", "films.csv"},
        TCompletion{"FileOfTheOutput", "zarvesta-catalogue export catalogue -o f", "films.csv"},
        TCompletion{"FolderOfPostersOption", "zarvesta-catalogue import --posters c",
                    "catalogue cats"},
        TCompletion{"CommandOfHelp", "zarvesta-catalogue help i", "import info"},
        TCompletion{"NothingForANumber", "zarvesta-catalogue demo catalogue --films ", ""},
        TCompletion{"NothingForTheFilmsToRemove", "zarvesta-catalogue remove catalogue ", ""},
        TCompletion{"OptionOfRemove", "zarvesta-catalogue remove catalogue 3-7 --d", "--dry-run"},
        TCompletion{"OptionOfPoster", "zarvesta-catalogue poster catalogue 1 pic.jpg --f",
                    "--follow-links"},
        TCompletion{"FolderOfTheSite", "zarvesta-catalogue site catalogue ca", "catalogue cats"},
        // The last option of a command takes its value too.
        TCompletion{"NothingForATitle", "zarvesta-catalogue site catalogue --title ", ""}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace
#else
TEST(Completion, NeedsPOSIX) {
    GTEST_SKIP() << "the completions are bash's and zsh's, run by those shells: POSIX only";
}
#endif
