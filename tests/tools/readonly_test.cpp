// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#endif

namespace {

#ifndef _WIN32

// Makes the folder a read-only medium that only this process sees: a private
// mount namespace with a read-only bind mount of it. Returns an empty text, or
// why it cannot be had.
QString MountReadOnly(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("unshare: %1").arg(std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("private mounts: %1").arg(std::strerror(errno));
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return QStringLiteral("read-only bind mount: %1").arg(std::strerror(errno));
    return {};
}

// Where a process may not mount, the files and folders are made read-only and
// the subcommands run as the user nobody, for whom that holds.
void SetModes(const QString& root, mode_t folders, mode_t files) {
    ::chmod(QFile::encodeName(root).constData(), folders);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? folders : files);
    }
}

// "code | first line of the output" of each run, one run a line.
QString RunAll(const QList<QStringList>& runs) {
    QStringList outcomes;
    for (const QStringList& args : runs) {
        const TToolRun run = RunTool(args);
        outcomes.append(QStringLiteral("%1 %2 | %3")
                            .arg(args.first())
                            .arg(run.Code)
                            .arg((run.Code == ToolDone ? run.Out : run.Err).section('\n', 0, 0)));
    }
    return outcomes.join('\n');
}
#endif

TEST(ReadOnlyCatalogue, ReadingSubcommandsWorkAndWritingOnesChangeNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no mount namespaces and no POSIX access rights";
#else
    WorkFolder work;
    ::chmod(QFile::encodeName(work.Path()).constData(), 0755);
    const QString cat = work.FilePath("cat");
    WriteGoodCatalogue(cat);
    WritePosterFile(work.Path(), "picture000");
    const QString picture = work.FilePath("base/posters/picture000.jpg");
    work.WriteFile("films.json", R"({"Films": [{"Title": "Новый"}]})");
    const QMap<QString, QByteArray> before = FilesBelow(cat);
    const QList<QStringList> runs = {
        {"info", cat},
        {"check", cat},
        {"export", cat, "--format", "csv"},
        {"compact", cat, "--dry-run"},
        {"remove", cat, "1", "--dry-run"},
        {"compact", cat},
        {"import", cat, work.FilePath("films.json")},
        {"poster", cat, "1", picture},
        {"remove", cat, "2"},
    };

    const QString outcome = RunInChild(
        [&] {
            if (const QString why = MountReadOnly(cat); !why.isEmpty()) {
                std::printf("[   NOTE   ] no read-only mount (%s): the files are made "
                            "read-only for the user nobody instead\n",
                            qPrintable(why));
                return QStringLiteral("no mount");
            }
            return RunAll(runs);
        },
        false);
    QString result = outcome;
    if (outcome == "no mount") {
        SetModes(cat, 0555, 0444);
        result = RunInChild([&] { return RunAll(runs); }, true);
    }
    // The import, the poster and the remove fail at the load's read-write open,
    // compact at it too, and each says which file and why.
    const QString denied = outcome == "no mount" ? QStringLiteral("permission denied")
                                                 : QStringLiteral("the medium is read-only");
    const QString file = QStringLiteral("cannot write %1: ").arg(cat + "/base/records.dat");
    const QStringList lines = result.split('\n');
    ASSERT_EQ(lines.size(), runs.size()) << result.toStdString();
    EXPECT_TRUE(lines[0].startsWith("info 0 | Catalogue: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "check 0 | ");
    EXPECT_TRUE(lines[2].startsWith("export 0 | Number,Title,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("compact 0 | Nothing to free")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "remove 0 | Would remove film 1 \"Весна\"");
    for (int i = 5; i < 9; ++i) {
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" 1 | zarvesta-catalogue: ")))
            << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(file + denied)) << lines[i].toStdString();
    }
    SetModes(cat, 0755, 0644);
    EXPECT_EQ(FilesBelow(cat), before);
#endif
}

} // namespace
