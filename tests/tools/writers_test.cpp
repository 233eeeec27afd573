// SPDX-License-Identifier: GPL-3.0-or-later
//
// Two processes of the tool writing one catalogue at the same moment, round
// after round: each writer that reports success has its change stored, no film
// that was there is lost or changed, a refused writer says why, and the
// catalogue loads read-write afterwards.

#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 50;
constexpr int OldFilms = 200;

// 200 films with descriptions, every tenth stored again so that its old row and
// lines belong to no film and compact has work to do.
void WornCatalogue(const QString& folder) {
    ClearTables();
    for (int n = 1; n <= OldFilms; ++n)
        AddFilm(QStringLiteral("Фильм %1").arg(n), QString(), HashOf(n),
                {QStringLiteral("Строка %1.1").arg(n), QStringLiteral("Строка %1.2").arg(n)});
    for (int n = 10; n <= OldFilms; n += 10) {
        Films[n].DescriptionRow = NextDescriptionRow;
        DescriptionRows[NextDescriptionRow++].Lines[0] = NextDescriptionLine;
        AssignString(DescriptionLines[NextDescriptionLine++], QStringLiteral("Новая %1").arg(n));
    }
    SaveTables(folder);
}

struct TWriter {
    QStringList Args;
    QString Film; // the title its success stores; empty for compact
};

struct TOutcome {
    int Code = -1;
    QString Err;
};

// Starts both writers together and waits for both.
std::vector<TOutcome> Race(const std::vector<TWriter>& writers) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const TWriter& writer : writers) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM), writer.Args);
    }
    std::vector<TOutcome> outcomes;
    for (const auto& process : processes) {
        // A writer that did not start, or did not end, did not succeed.
        const bool ended = process->waitForFinished(60000);
        outcomes.push_back(
            {ended && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
             QString::fromUtf8(process->readAllStandardError())});
    }
    return outcomes;
}

// Runs the pairing for every round on a fresh copy of the catalogue; `figures`
// tells in how many rounds both writers succeeded and how many were refused.
void RaceRounds(const WorkFolder& work, const std::vector<TWriter>& writers, QString& figures) {
    const QString folder = work.FilePath("cat");
    int bothDone = 0;
    int refused = 0;
    for (int round = 1; round <= Rounds; ++round) {
        QDir(folder).removeRecursively();
        WornCatalogue(folder);
        const std::vector<TFilmFields> before = FilmsLoadedFrom(folder);
        const std::vector<TOutcome> outcomes = Race(writers);
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());

        std::vector<TFilmFields> after;
        ASSERT_NO_THROW(after = FilmsLoadedFrom(folder)) << "no read-write load after the race";
        ASSERT_GE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(after[i], before[i]) << "film " << i + 1 << " lost or changed";
        int done = 0;
        for (std::size_t w = 0; w < writers.size(); ++w) {
            const TOutcome& outcome = outcomes[w];
            if (outcome.Code == 0) {
                ++done;
                const QString& film = writers[w].Film;
                EXPECT_TRUE(film.isEmpty() ||
                            std::any_of(after.begin(), after.end(),
                                        [&](const TFilmFields& f) { return f.Title == film; }))
                    << film.toStdString() << " reported stored but missing";
            } else {
                EXPECT_EQ(outcome.Code, 1) << outcome.Err.toStdString();
                EXPECT_TRUE(outcome.Err.contains("is being changed by"))
                    << outcome.Err.toStdString();
                ++refused;
            }
        }
        bothDone += done == int(writers.size());
    }
    figures = QStringLiteral("%1 of %2 rounds both writers done, %3 refusals")
                  .arg(bothDone)
                  .arg(Rounds)
                  .arg(refused);
}

class TwoWriters : public ::testing::Test {
protected:
    TwoWriters() {
        work.WriteFile("a.json", R"({"Films": [{"Title": "Импорт А"}]})");
        work.WriteFile("b.json", R"({"Films": [{"Title": "Импорт Б"}]})");
    }
    TWriter Import(const char* file, const QString& title) const {
        return {{"import", work.FilePath("cat"), work.FilePath(file)}, title};
    }
    WorkFolder work;
};

TEST_F(TwoWriters, ImportBesideImport) {
    QString figures;
    RaceRounds(work,
               {Import("a.json", QStringLiteral("Импорт А")),
                Import("b.json", QStringLiteral("Импорт Б"))},
               figures);
    std::cout << "import beside import: " << figures.toStdString() << '\n';
}

TEST_F(TwoWriters, ImportBesideCompact) {
    QString figures;
    RaceRounds(
        work,
        {Import("a.json", QStringLiteral("Импорт А")), {{"compact", work.FilePath("cat")}, {}}},
        figures);
    std::cout << "import beside compact: " << figures.toStdString() << '\n';
}

// A writer kept waiting says so on a terminal, then fails naming the holder
// and changes nothing.
TEST_F(TwoWriters, AWriterKeptWaitingSaysSoThenFailsNamingTheHolder) {
    const QString folder = work.FilePath("cat");
    WornCatalogue(folder);
    const QByteArray before = CatalogueBytes(folder);
    // The tool's words before and after its wait are tested here, not its length.
    SetCatalogueLockWait(300);
    const auto wait = qScopeGuard([] { SetCatalogueLockWait(-1); });
    SetCatalogueWriterName(QStringLiteral("Зарвеста"));
    const TCatalogueLock window(folder);
    const TToolRun run = RunTool({"import", folder, work.FilePath("a.json")}, true);
    SetCatalogueWriterName(QString());
    EXPECT_EQ(run.Code, ToolFailed);
    const QString holder =
        QStringLiteral("Зарвеста, process %1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(run.Err.startsWith("waiting for " + holder)) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("is being changed by " + holder + " on "))
        << run.Err.toStdString();
    EXPECT_EQ(CatalogueBytes(folder), before);
}

} // namespace
