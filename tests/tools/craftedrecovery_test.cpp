// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tool's readers (an opening) and writers (started by the user) on a
// catalogue from elsewhere whose records name files beyond a link: a crafted
// record of a save beside a films file that links out, a crafted note of
// posters pending beside a poster folder that links out. Nothing outside the
// catalogue changes, and the tool says in English what it left.

#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/saverecord.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace {

QByteArray SizeAndHash(const QByteArray& bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld %016" PRIx64, static_cast<long long>(bytes.size()),
                  ContentHash(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ToolCraftedRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        WriteGoodCatalogue(cat);
        QDir().mkpath(outside);
    }
    void TearDown() override { ClearTables(); }

    WorkFolder work;
    const QString cat = work.FilePath("cat");
    const QString outside = work.FilePath("outside");
};

const QList<QStringList> Readers = {{"info"}, {"check"}};
const QList<QStringList> Writers = {{"compact", "--follow-links"},
                                    {"remove", "1", "--follow-links"}};

// records.dat a link to outside/X; the record says X is a save's new file and
// X.bak the old one, by their sizes and hashes.
TEST_F(ToolCraftedRecovery, ARecordBeyondALinkIsNeitherFinishedNorUndone) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    const QByteArray films = ReadAll(cat + "/base/records.dat");
    ASSERT_TRUE(QFile::rename(cat + "/base/records.dat", outside + "/X"));
    ASSERT_TRUE(QFile::link(outside + "/X", cat + "/base/records.dat"));
    const QByteArray spare = films + QByteArray(712, 'b');
    work.WriteFile("outside/X.bak", spare);
    work.WriteFile("outside/X.tmp", films);
    const auto same = [&](const char* name) {
        const QByteArray bytes = ReadAll(cat + "/base/" + name);
        return QByteArray(name) + " old " + SizeAndHash(bytes) + " new " + SizeAndHash(bytes) +
               "\n";
    };
    work.WriteFile("cat/base/catalogue.saving",
                   "Zarvesta catalogue save 1\nrecords.dat old " + SizeAndHash(spare) + " new " +
                       SizeAndHash(films) + "\n" + same("recinds.dat") + same("memos.dat") +
                       "end\n");
    for (const QStringList& command : Readers + Writers) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const TFolderSnapshot outsideBefore(outside);
        const QMap<QString, QByteArray> catalogueBefore = FilesBelow(cat);
        const TToolRun run = RunTool(QStringList{command.first(), cat} + command.mid(1));
        EXPECT_EQ(run.Code, ToolFailed);
        EXPECT_TRUE(run.Err.contains(outside + "/X.bak lies beyond a link or outside base, and "
                                               "the record of the save does not prove"))
            << run.Err.toStdString();
        EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(outsideBefore), QStringList{});
        EXPECT_EQ(FilesBelow(cat), catalogueBefore);
    }
}

// base/posters a link to outside/pictures, and a note naming an empty file
// and one by its size and hash there: a reader does not look, a writer says
// it left them; neither removes one.
TEST_F(ToolCraftedRecovery, APosterFolderBeyondALinkLosesNoFile) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    ASSERT_TRUE(QDir(cat + "/base/posters").removeRecursively());
    work.WriteFile("outside/pictures/made000001.jpg", "");
    work.WriteFile("outside/pictures/made000002.jpg", "the user's picture");
    ASSERT_TRUE(QFile::link(outside + "/pictures", cat + "/base/posters"));
    for (const QStringList& command : Readers + Writers) {
        SCOPED_TRACE(command.join(' ').toStdString());
        work.WriteFile("cat/base/posters.pending",
                       "Zarvesta pending posters 1\nmade000001 " + SizeAndHash("") +
                           "\nmade000002 " + SizeAndHash("the user's picture") + "\nend\n");
        const TFolderSnapshot outsideBefore(outside);
        const TToolRun run = RunTool(QStringList{command.first(), cat} + command.mid(1));
        const bool writer = Writers.contains(command);
        EXPECT_EQ(run.Err.contains("names posters in " + cat +
                                   "/base/posters, a folder that is a link; every poster was "
                                   "left as it was"),
                  writer)
            << run.Err.toStdString();
        EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(outsideBefore), QStringList{});
    }
}

} // namespace
