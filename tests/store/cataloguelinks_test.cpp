// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cataloguefiles.h"

#include "store/catalogue.h"
#include "store/cataloguelock.h"
#include "store/filmstore.h"
#include "store/pendingposters.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {

// The base files at whose names the tests below place links and other odd files. Nested loops run
// their cases at each name, so a name added here is covered by them too.
const char* const DataFiles[] = {"records.dat", "recinds.dat", "memos.dat"};

// How one catalogue file is made a link. The user's own folder "outside" lies
// beside the catalogue folder "catalogue" and holds "mine"; "catalogue/kept"
// holds "theirs".
struct TLinkCase {
    const char* Name;
    // A path from the work folder, which the test turns into the absolute path that questions and
    // refusals must name.
    const char* Target;        // the file the chain ends at, relative to the work folder
    // Null for a chain that ends inside the catalogue; Outside() rests on that. Otherwise it is
    // the exact text the folder snapshot's comparison yields, such as "changed: mine".
    const char* OutsideChange; // what a save written through changes in "outside"
    // A plain function pointer, so the lambdas in the table capture nothing and get the work
    // folder and the file name as arguments.
    void (*Place)(const QString& work, const QString& file);
    bool Outside() const { return OutsideChange != nullptr; }
};

// The target is stored as the link's text, so a relative one counts from the folder the link lies
// in, not from the working folder. A failed assertion leaves this function alone: it is recorded,
// and the caller goes on.
void Link(const QString& target, const QString& at) {
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
}

// Later tests pick entries 0 and 5 by index, so a new case belongs at the end.
const TLinkCase LinkCases[] = {
    {"an absolute link out", "outside/mine", "changed: mine",
     [](const QString& work, const QString& file) {
         Link(work + "/outside/mine", work + "/catalogue/base/" + file);
     }},
    {"a relative link out", "outside/mine", "changed: mine",
     [](const QString& work, const QString& file) {
         // Counted from "catalogue/base": one step up is "catalogue", two are the work folder,
         // then "outside/mine".
         Link("../../outside/mine", work + "/catalogue/base/" + file);
     }},
    {"a chain whose second link goes out", "outside/mine", "changed: mine",
     [](const QString& work, const QString& file) {
         // The first link's text is just a neighbour's name; the way out shows only when the
         // second link is followed too.
         Link(work + "/outside/mine", work + "/catalogue/base/" + file + ".next");
         Link(file + ".next", work + "/catalogue/base/" + file);
     }},
    {"a link through a linked folder", "outside/mine", "changed: mine",
     [](const QString& work, const QString& file) {
         // "away/mine" reads like a path below "base", but "away" is itself a link to the outside
         // folder, so folders within the text have to be resolved as well.
         Link(work + "/outside", work + "/catalogue/base/away");
         Link("away/mine", work + "/catalogue/base/" + file);
     }},
    {"a dangling link out", "outside/missing", "new: missing",
     [](const QString& work, const QString& file) {
         // Nothing exists at the target, so a save written through creates it: a new file outside
         // rather than a changed one.
         Link(work + "/outside/missing", work + "/catalogue/base/" + file);
     }},
    {"a link to another folder of the catalogue", "catalogue/kept/theirs", nullptr,
     [](const QString& work, const QString& file) {
         // This leaves "base" but not the catalogue folder, and is expected to need no permission:
         // the border is the catalogue folder.
         Link("../kept/theirs", work + "/catalogue/base/" + file);
     }},
    {"a link beside the file", "catalogue/base/real", nullptr,
     [](const QString& work, const QString& file) {
         Link("real", work + "/catalogue/base/" + file);
     }},
};

class CatalogueLinks : public ::testing::Test {
protected:
    // A catalogue of two films with descriptions, one of its files placed by
    // the case, loaded and changed in memory.
    void Prepare(const TLinkCase& link, const QString& file) {
        // One test calls this many times on the same fixture, so both trees and the tables start
        // over; otherwise an earlier case's links and films would leak into the next.
        QDir(work.FilePath("outside")).removeRecursively();
        QDir(work.FilePath("catalogue")).removeRecursively();
        catalogue.ResetTables();
        work.WriteFile("outside/mine", "the user's own file");
        work.WriteFile("catalogue/kept/theirs", "");
        work.WriteFile("catalogue/base/real", "");
        AppendFilm(catalogue, "first", "a line");
        AppendFilm(catalogue, "second", "another line");
        // Saved while all its files are plain, so the link placed below is the one thing that
        // differs from an ordinary catalogue. Saving after placing it would already raise the
        // question under test.
        ASSERT_EQ(Outcome([this] { SaveCatalogue(catalogue, "catalogue"); }), "ok");
        // A symbolic link cannot be made at a name that is taken.
        QFile::remove(work.FilePath("catalogue/base/" + file));
        link.Place(work.Path(), file);
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue, "catalogue"); }), "ok");
        // Changed after the load, so the save under test has something new to write through the
        // link.
        AppendFilm(catalogue, "third", "a third line");
    }

    WorkFolder work;
    TCatalogue catalogue;
};

TEST_F(CatalogueLinks, ALinkOutIsWrittenThroughOnlyWhenAllowed) {
    // None passes an empty function, so a link out is refused with no question; No asks and then
    // refuses. With 7 links and 3 files, the 3 answers make 63 saves.
    enum class TAnswer { None, No, Yes };
    for (const TLinkCase& link : LinkCases) {
        for (const char* name : DataFiles) {
            for (TAnswer answer : {TAnswer::None, TAnswer::No, TAnswer::Yes}) {
                const QString file = QString::fromLatin1(name);
                SCOPED_TRACE(QStringLiteral("%1 at %2, answer %3")
                                 .arg(link.Name, file)
                                 .arg(int(answer))
                                 .toStdString());
                Prepare(link, file);
                const QString wanted = work.FilePath(QString::fromLatin1(link.Target));
                // Taken after Prepare and before the save, so the differences found later are the
                // save's own.
                const TFolderSnapshot outside(work.FilePath("outside"));
                const TFolderSnapshot folderBefore(work.FilePath("catalogue"));
                QStringList asked;
                TFollowLinkOut follow;
                if (answer != TAnswer::None)
                    follow = [&](const QString& at, const QString& target) {
                        asked << at + " -> " + target;
                        return answer == TAnswer::Yes;
                    };
                QString refused;
                try {
                    SaveCatalogue(catalogue, "catalogue", {}, {}, follow);
                } catch (const ELinkOutOfCatalogue& error) {
                    refused = error.Link() + " -> " + error.Target();
                    EXPECT_TRUE(error.Message().contains(error.Target())) << error.what();
                }
                // The link is named as the caller wrote the folder, relative here, while the
                // target is the absolute end of the chain. For the two-link chain that is
                // "outside/mine", not the ".next" link between.
                const QString named = "catalogue/base/" + file + " -> " + wanted;
                // An absolute link out answered No gives false: one question, one refusal. A link
                // beside the file gives true for all three answers, with no question and no
                // refusal.
                const bool written = !link.Outside() || answer == TAnswer::Yes;
                EXPECT_EQ(refused, written ? QString() : named);
                EXPECT_EQ(asked, link.Outside() && answer != TAnswer::None ? QStringList{named}
                                                                           : QStringList{});
                // Holds for refused and written saves alike: putting a new file in the link's
                // place would lose the user's link.
                EXPECT_TRUE(QFileInfo(work.FilePath("catalogue/base/" + file)).isSymLink());
                const QStringList outsideChanges =
                    TFolderSnapshot(work.FilePath("outside")).DifferencesFrom(outside);
                const QStringList catalogueChanges =
                    TFolderSnapshot(work.FilePath("catalogue")).DifferencesFrom(folderBefore);
                // A refusal has to come before the first write, so neither folder may differ, not
                // even by a leftover temporary file.
                if (!written) {
                    EXPECT_EQ(outsideChanges, QStringList{});
                    EXPECT_EQ(catalogueChanges, QStringList{});
                    continue;
                }
                // Written through at the link's end, as a save always has.
                const std::vector<TFilmFields> saved = StoredFilms(catalogue);
                EXPECT_EQ(FilmsLoadedFrom(catalogue, "catalogue"), saved);
                EXPECT_EQ(outsideChanges,
                          link.Outside() ? QStringList{link.OutsideChange} : QStringList{});
            }
        }
    }
}

TEST_F(CatalogueLinks, TheCheckAloneRefusesAsTheSaveWould) {
    Prepare(LinkCases[0], "memos.dat");
    const TFolderSnapshot folderBefore(work.FilePath("catalogue"));
    // With no function to ask, a link out throws; the same link passes once the function agrees.
    // Neither call may touch the folder.
    EXPECT_THROW(RequireLinksInCatalogue("catalogue"), ELinkOutOfCatalogue);
    EXPECT_NO_THROW(
        RequireLinksInCatalogue("catalogue", [](const QString&, const QString&) { return true; }));
    EXPECT_EQ(TFolderSnapshot(work.FilePath("catalogue")).DifferencesFrom(folderBefore),
              QStringList{});

    // The working folder as the catalogue folder, as the window has it.
    QDir::setCurrent(work.FilePath("catalogue"));
    // The folder argument is left out, so "base" is looked up from the working folder set above.
    EXPECT_THROW(RequireLinksInCatalogue(), ELinkOutOfCatalogue);
    QFile::remove("base/memos.dat");
    Link("../kept/theirs", "base/memos.dat");
    EXPECT_NO_THROW(RequireLinksInCatalogue());
    // The other relative names, such as "catalogue", count from the work folder.
    QDir::setCurrent(work.Path());
}

// How "base" itself is made a link to a catalogue's "base" elsewhere ("outside/
// base") or inside the catalogue folder ("catalogue/kept/base").
struct TBaseLinkCase {
    const char* Name;
    const char* Real; // the folder holding the real "base", relative to the work folder
    // Null stands for the absolute path of the real "base", which is known only once the work
    // folder exists. Relative texts count from "catalogue", where the link lies.
    const char* Text; // the link's text
    bool Outside;
};

const TBaseLinkCase BaseLinkCases[] = {
    {"an absolute link out", "outside", nullptr, true},
    {"a relative link out", "outside", "../outside/base", true},
    {"a link to a folder that links out", "outside", "away/base", true},
    {"a link inside the catalogue folder", "catalogue/kept", "kept/base", false},
};

// An opening of a catalogue whose "base" links out reads it and makes no lock
// file there, leaving a note of a leftover poster as it is; its save goes
// there only when allowed. A "base" linking inside works as always.
TEST_F(CatalogueLinks, ABaseLinkedOutIsReadAtOpeningAndWrittenOnlyWhenAllowed) {
    for (const TBaseLinkCase& link : BaseLinkCases) {
        for (const bool allowed : {false, true}) {
            SCOPED_TRACE(std::string(link.Name) + (allowed ? ", allowed" : ", refused"));
            QDir(work.FilePath("outside")).removeRecursively();
            QDir(work.FilePath("catalogue")).removeRecursively();
            catalogue.ResetTables();
            const QString real = work.FilePath(QString::fromLatin1(link.Real));
            QDir().mkpath(real + "/base/posters");
            AppendFilm(catalogue, "first", "a line");
            // Written by the real path, where "base" is a plain folder, so no link is involved
            // yet.
            ASSERT_EQ(Outcome([&] { SaveCatalogue(catalogue, real); }), "ok");
            work.WriteFile(QString::fromLatin1(link.Real) + "/base/posters/aaaaaaaaaa.jpg", "");
            {
                // The lock is held while the note is written and let go at the end of the block,
                // before its file is removed below.
                const TCatalogueLock sender(real);
                NotePendingPosters(catalogue, real, {PendingPosterOf("aaaaaaaaaa", "")});
            }
            // With the lock file gone, finding one after the load proves that the load made it.
            ASSERT_TRUE(QFile::remove(real + "/base/catalogue.lock"));
            QDir().mkpath(work.FilePath("catalogue"));
            // Made for all the cases, though just one goes through it. In the inside case
            // "outside" was removed and not made again, so this link dangles.
            Link(work.FilePath("outside"), work.FilePath("catalogue/away"));
            Link(link.Text ? QString::fromLatin1(link.Text) : real + "/base",
                 work.FilePath("catalogue/base"));
            const std::vector<TFilmFields> films = StoredFilms(catalogue);
            catalogue.ResetTables();
            // Taken once the lock file is gone and before the load, so a new lock file, a removed
            // poster or a changed note outside would show up as a difference.
            const TFolderSnapshot outside(work.FilePath("outside"));
            ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue, "catalogue"); }), "ok");
            EXPECT_EQ(StoredFilms(catalogue), films);
            const QStringList opened =
                TFolderSnapshot(work.FilePath("outside")).DifferencesFrom(outside);
            EXPECT_EQ(opened, QStringList{});
            // The two kinds part here: a load through a "base" inside the catalogue makes its lock
            // file, one through a "base" linked out does not.
            EXPECT_EQ(QFileInfo::exists(real + "/base/catalogue.lock"), !link.Outside);
            AppendFilm(catalogue, "second", "another line");
            QStringList asked;
            const TFollowLinkOut follow = [&](const QString& at, const QString& target) {
                asked << at + " -> " + target;
                return allowed;
            };
            bool folderRefused = false;
            try {
                SaveCatalogue(catalogue, "catalogue", {}, {}, follow);
            } catch (const ELinkOutOfCatalogue& error) {
                // Folder() tells a refusal of "base" itself from one of a file in it. It stays
                // false when nothing is thrown.
                folderRefused = error.Folder();
            }
            const QString named =
                "catalogue/base -> " + QFileInfo(real + "/base").canonicalFilePath();
            // One question for the whole folder, not one for each file in it.
            EXPECT_EQ(asked, link.Outside ? QStringList{named} : QStringList{});
            const bool written = !link.Outside || allowed;
            EXPECT_EQ(folderRefused, !written);
            if (!written) {
                EXPECT_EQ(TFolderSnapshot(work.FilePath("outside")).DifferencesFrom(outside),
                          QStringList{});
                continue;
            }
            const std::vector<TFilmFields> saved = StoredFilms(catalogue);
            EXPECT_EQ(FilmsLoadedFrom(catalogue, "catalogue"), saved);
            // "first" and "second" make two; without this, two empty lists would also compare
            // equal.
            EXPECT_EQ(saved.size(), 2u);
        }
    }
}

// A catalogue from elsewhere may hold any kind of file at a catalogue file's
// name: none holds a load or a save up, and none is read from but a plain file.
TEST_F(CatalogueLinks, NoSpecialFileHoldsALoadOrASaveUp) {
    const struct {
        const char* Name;
        void (*Place)(const QString& at);
        const char* Loaded; // the outcome of a load, read-write and read-only alike
        // Null means that the load failed, so the save must throw ECatalogueNotWhole. A folder is
        // the odd case: the load passes over it, and the save fails instead.
        const char* Saved;  // of a save after a load that read everything
    } cases[] = {
        {"a FIFO", [](const QString& at) { ASSERT_EQ(mkfifo(QFile::encodeName(at), 0644), 0); },
         "5: File access denied", nullptr},
        {"a folder", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); }, "ok",
         "5: File access denied"},
        {"a device", [](const QString& at) { Link("/dev/zero", at); }, "5: File access denied",
         nullptr},
        {"a dangling link", [](const QString& at) { Link("nowhere", at); }, "ok", "ok"},
    };
    for (const auto& c : cases) {
        for (const char* name : DataFiles) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.Name, name).toStdString());
            QDir(work.FilePath("catalogue")).removeRecursively();
            catalogue.ResetTables();
            AppendFilm(catalogue, "first", "a line");
            work.MakeFolder("catalogue/base");
            ASSERT_EQ(Outcome([this] { SaveCatalogue(catalogue, "catalogue"); }), "ok");
            const QString at = work.FilePath(QStringLiteral("catalogue/base/") + name);
            QFile::remove(at);
            c.Place(at);
            // Ends the test process should anything wait on the file.
            alarm(60);
            // Opening a FIFO to read can wait for a writer without end, and /dev/zero never runs
            // out, so a careless load would hang here rather than fail.
            EXPECT_EQ(Outcome([this] {
                          LoadCatalogue(catalogue, "catalogue", TCatalogueAccess::ReadOnly);
                      }),
                      c.Loaded);
            EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue, "catalogue"); }), c.Loaded);
            // Taken after the loads, since a read-write load may make a lock file that is not the
            // save's doing.
            const TFolderSnapshot before(work.FilePath("catalogue"));
            AppendFilm(catalogue, "second", "another line");
            QString saved;
            try {
                saved = Outcome([this] {
                    // Agrees to any link, so that a failure comes from the kind of file and not
                    // from a link leading out, as the one to /dev/zero does.
                    SaveCatalogue(catalogue, "catalogue", {}, {},
                                  [](const QString&, const QString&) { return true; });
                });
            } catch (const ECatalogueNotWhole&) {
                // Turned into a word of its own so that one comparison below covers refusals,
                // errors and success.
                saved = "not whole";
            }
            alarm(0);
            EXPECT_EQ(saved, c.Saved ? c.Saved : "not whole");
            if (saved != "ok") {
                EXPECT_EQ(TFolderSnapshot(work.FilePath("catalogue")).DifferencesFrom(before),
                          QStringList{});
            }
        }
    }
}

// A device at a catalogue file's name beside a spare copy of someone's: the
// save compares the two without reading the device.
TEST_F(CatalogueLinks, ADeviceBesideASpareCopyIsNotRead) {
    work.WriteFile("catalogue/base/records.dat.bak", "someone's copy");
    // The lock file is there beforehand, so the save's taking of the lock adds nothing to the
    // snapshot's differences.
    work.WriteFile("catalogue/base/catalogue.lock", "");
    // A real device node instead of a link to one, so the rules for links play no part. Making one
    // usually needs privileges, hence the skip.
    if (mknod(QFile::encodeName(work.FilePath("catalogue/base/records.dat")), S_IFCHR | 0644,
              makedev(1, 5)) != 0)
        GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
    AppendFilm(catalogue, "first", "a line");
    const TFolderSnapshot before(work.FilePath("catalogue"));
    alarm(60);
    // The spare copy is not the save's own, so the save must stop and leave both files as they
    // are.
    EXPECT_THROW(SaveCatalogue(catalogue, "catalogue"), EForeignFile);
    alarm(0);
    EXPECT_EQ(TFolderSnapshot(work.FilePath("catalogue")).DifferencesFrom(before), QStringList{});
}

// Puts a link to the user's file, or a FIFO, at each name the save has just
// cleared for a new file of its own, as another process could.
class TNameTaker : public TFileCallsLayer {
public:
    TNameTaker(QString target, bool fifo) : target_(std::move(target)), fifo_(fifo) {}
    int Unlink(const char* path) override {
        // The real removal goes first, so the name is free at the moment it is taken: exactly the
        // gap between clearing a name and creating the file.
        const int err = TFileCallsLayer::Unlink(path);
        const QByteArray name(path);
        if (!name.endsWith(".tmp") && !name.endsWith(".saving"))
            return err;
        // Both calls fail if the name still exists, so a result of 0 also shows that it had been
        // cleared.
        const int taken =
            fifo_ ? mkfifo(path, 0644) : symlink(QFile::encodeName(target_).constData(), path);
        EXPECT_EQ(taken, 0) << "the name " << path << " could not be taken";
        // The save gets the result of its own removal and learns nothing of the new file at that
        // name.
        return err;
    }

private:
    QString target_;
    bool fifo_;
};

TEST_F(CatalogueLinks, ANameTakenAgainAfterTheSaveClearedItIsNeitherWrittenThroughNorWaitedOn) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        Prepare(LinkCases[5], "records.dat"); // a link inside the catalogue: no question
        const TFolderSnapshot outside(work.FilePath("outside"));
        {
            // Made after Prepare, whose own save must run undisturbed, and gone before the next
            // round prepares again.
            TNameTaker taker(work.FilePath("outside/mine"), fifo);
            alarm(60);
            // Any failure will do, as long as the save does not report success; the alarm catches
            // one that waits on the FIFO.
            EXPECT_NE(Outcome([this] { SaveCatalogue(catalogue, "catalogue"); }), "ok");
            alarm(0);
        }
        EXPECT_EQ(TFolderSnapshot(work.FilePath("outside")).DifferencesFrom(outside),
                  QStringList{});
    }
}

} // namespace
#else
// The fixture is compiled out here, so a plain test stands in, and the report shows a skip rather
// than nothing at all.
TEST(CatalogueLinks, NeedsPOSIX) {
    GTEST_SKIP() << "every case here is a symbolic link, a FIFO or a device: POSIX only";
}
#endif
