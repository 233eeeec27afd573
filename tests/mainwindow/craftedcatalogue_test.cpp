// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "editor/savequestion.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/pendingposters.h"
#include "store/saverecord.h"
#include "store/tables.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/stringgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdint>
#include <functional>

// Symbolic links and FIFOs as a catalogue from elsewhere brings them, which
// QFile::link does not make on Windows (it makes a shortcut).
#ifndef _WIN32
#include <sys/stat.h>

namespace {

// A catalogue sent from elsewhere, crafted to reach out of its folder: it
// lies in "sent/catalogue", next to "sent/outside", the user's own files.
class CraftedCatalogue : public FormTest {
protected:
    CraftedCatalogue()
        : Catalogue(QFileInfo(Folder.FilePath("sent/catalogue")).absoluteFilePath()),
          Outside(QFileInfo(Folder.FilePath("sent/outside")).absoluteFilePath()) {
        Folder.MakeFolder("sent/catalogue/base/posters");
        Folder.MakeFolder("sent/outside");
        Folder.WriteFile("sent/outside/secret", "the user's own file\n");
        Folder.WriteFile("sent/outside/empty", "");
        PutFilm(1, {.Title = "Первый"});
        PutFilm(2, {.Title = "Второй"});
        SaveCatalogue(Catalogue);
        ResetCatalogue();
        QFile::remove(Catalogue + "/base/catalogue.lock");
    }

    QString Base(const QString& name) const { return Catalogue + "/base/" + name; }

    const QString Catalogue;
    const QString Outside;
};

#ifndef _WIN32
struct TCraft {
    const char* Name;
    std::function<void(const QString& base, const QString& outside)> Make;
    // What the first box of a save says: the catalogue is shown, never saved.
    const char* SaveRefusal;
};

const TCraft LockFileCrafts[] = {
    {"a lock file that links to a file outside",
     [](const QString& base, const QString& outside) {
         ASSERT_TRUE(QFile::link(outside + "/secret", base + "/catalogue.lock"));
     },
     "Файл блокировки "},
    {"a lock file that links to nothing",
     [](const QString& base, const QString& outside) {
         ASSERT_TRUE(QFile::link(outside + "/made", base + "/catalogue.lock"));
     },
     "Файл блокировки "},
    {"a lock file that is a FIFO",
     [](const QString& base, const QString&) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(base + "/catalogue.lock").constData(), 0644), 0);
     },
     "Файл блокировки "},
};
#endif

// Opened at start-up or by Ctrl+O, the catalogue shows its films, nothing
// outside it changes (no new file either), and nothing in it but what the
// window may make; a save is refused with the lock file's reason.
TEST_F(CraftedCatalogue, OpeningChangesNothingOutside) {
#ifdef _WIN32
    GTEST_SKIP() << "the crafted files are symbolic links and a FIFO, which Windows lacks";
#else
    for (const TCraft& craft : LockFileCrafts) {
        for (const bool byCtrlO : {false, true}) {
            SCOPED_TRACE(std::string(craft.Name) + (byCtrlO ? ", Ctrl+O" : ", start-up"));
            QFile::remove(Base("catalogue.lock"));
            craft.Make(Catalogue + "/base", Outside);
            const TFolderSnapshot outsideBefore(Outside);
            const TFolderSnapshot catalogueBefore(Catalogue);
            Boxes.clear();
            std::unique_ptr<TForm1> form;
            if (byCtrlO) {
                ResetCatalogue();
                form = std::make_unique<TForm1>(ProgramCatalogue(), Folder.FilePath("empty"));
                new TCatalogueEditor(form.get());
                Boxes.clear();
                // As Ctrl+O runs it: a refusal is shown in the message box.
                RunHandler([&] { form->OpenCatalogue(Catalogue); });
            } else {
                form = std::make_unique<TForm1>(ProgramCatalogue(), Catalogue);
                new TCatalogueEditor(form.get());
            }
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
            EXPECT_EQ(NextFilm, 3);
            EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Второй");
            form->Button3->click();
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_TRUE(Boxes[0].startsWith(craft.SaveRefusal)) << Boxes[0].toStdString();
            form.reset();
            EXPECT_EQ(TFolderSnapshot(Outside).DifferencesFrom(outsideBefore), QStringList{});
            EXPECT_EQ(TFolderSnapshot(Catalogue).DifferencesFrom(catalogueBefore), QStringList{});
            QDir::setCurrent(Folder.Path());
        }
    }
#endif
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a crafted save record says of a file: the content it holds now.
void Holds(const QByteArray& bytes, std::uint64_t& size, std::uint64_t& hash) {
    size = std::uint64_t(bytes.size());
    hash = ContentHash(bytes.constData(), std::size_t(bytes.size()));
}

// A record of a save of this catalogue, as an author elsewhere can write one:
// the films file a link to "outside/X", its old content that of "X.bak";
// the other two files as they are.
void WriteCraftedRecord(const QString& base, const QString& outside, bool committed) {
    TSaveRecord record;
    const QString files[3] = {outside + "/X", base + "/recinds.dat", base + "/memos.dat"};
    for (int i = 0; i < 3; ++i) {
        TFileContents& file = record.Files[i];
        file.HadOld = true;
        Holds(ReadAll(files[i]), file.NewSize, file.NewHash);
        Holds(ReadAll(i == 0 ? outside + "/X.bak" : files[i]), file.OldSize, file.OldHash);
    }
    const QByteArray saving = QFile::encodeName(base + "/catalogue.saving");
    ASSERT_EQ(WriteSaveRecord(saving.toStdString(), record), 0);
    if (committed) {
        const QByteArray commit = QFile::encodeName(base + "/catalogue.commit");
        ASSERT_EQ(WriteSaveRecord(commit.toStdString(), record), 0);
    }
}

void LinkFilmsOut(const QString& base, const QString& outside) {
    ASSERT_TRUE(QFile::rename(base + "/records.dat", outside + "/X"));
    ASSERT_TRUE(QFile::link(outside + "/X", base + "/records.dat"));
    QFile::copy(outside + "/X", outside + "/X.bak");
    QFile bak(outside + "/X.bak");
    ASSERT_TRUE(bak.open(QIODevice::Append));
    bak.write(QByteArray(712, 'b'));
    bak.close();
    QFile(outside + "/X.tmp").open(QIODevice::WriteOnly);
}

// The cases where a cut-off save's record or the note of pending posters
// names files that lie beyond a link out of "base".
struct TRecoveryCraft {
    const char* Name;
    std::function<void(const QString& base, const QString& outside)> Make;
    // What the opening's one box says.
    const char* OpeningSays;
    // Whether the films are shown, the catalogue loaded.
    bool Shown;
};

const TRecoveryCraft RecoveryCrafts[] = {
    {"a films file linked out with a record of a save cut off before its commit",
     [](const QString& base, const QString& outside) {
         LinkFilmsOut(base, outside);
         WriteCraftedRecord(base, outside, false);
     },
     "все файлы оставлены как были", false},
    {"a films file linked out with the record of a committed save",
     [](const QString& base, const QString& outside) {
         LinkFilmsOut(base, outside);
         WriteCraftedRecord(base, outside, true);
     },
     "все файлы оставлены как были", false},
    {"a poster folder linked out with a note naming two posters there",
     [](const QString& base, const QString& outside) {
         ASSERT_TRUE(QDir(base + "/posters").removeRecursively());
         QDir().mkpath(outside + "/pictures");
         ASSERT_TRUE(QFile::link(outside + "/pictures", base + "/posters"));
         const QByteArray picture = "a picture of the user's own";
         QFile own(outside + "/pictures/aaaaaaaaaa.jpg");
         ASSERT_TRUE(own.open(QIODevice::WriteOnly));
         own.write(picture);
         own.close();
         QFile(outside + "/pictures/bbbbbbbbbb.jpg").open(QIODevice::WriteOnly);
         const QString folder = QFileInfo(base).absolutePath();
         const TCatalogueLock sender(folder);
         NotePendingPosters(
             folder, {PendingPosterOf("aaaaaaaaaa", picture), PendingPosterOf("bbbbbbbbbb", "")});
     },
     "которая является ссылкой: постеры оставлены как были", true},
};

TEST_F(CraftedCatalogue, OpeningRecoversNothingBeyondALinkOut) {
    for (const TRecoveryCraft& craft : RecoveryCrafts) {
        for (const bool byCtrlO : {false, true}) {
            SCOPED_TRACE(std::string(craft.Name) + (byCtrlO ? ", Ctrl+O" : ", start-up"));
            ASSERT_TRUE(QDir(Catalogue).removeRecursively());
            ASSERT_TRUE(QDir(Outside).removeRecursively());
            Folder.MakeFolder("sent/catalogue/base/posters");
            Folder.MakeFolder("sent/outside");
            ResetCatalogue();
            CatalogueLoadFailed = false;
            PutFilm(1, {.Title = "Первый"});
            PutFilm(2, {.Title = "Второй"});
            SaveCatalogue(Catalogue);
            ResetCatalogue();
            craft.Make(Catalogue + "/base", Outside);
            const TFolderSnapshot outsideBefore(Outside);
            Boxes.clear();
            std::unique_ptr<TForm1> form;
            if (byCtrlO) {
                form = std::make_unique<TForm1>(ProgramCatalogue(), Folder.FilePath("empty"));
                Boxes.clear();
                // As Ctrl+O runs it: a refusal is shown in the message box.
                RunHandler([&] { form->OpenCatalogue(Catalogue); });
            } else {
                form = std::make_unique<TForm1>(ProgramCatalogue(), Catalogue);
            }
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_TRUE(Boxes[0].contains(QString::fromUtf8(craft.OpeningSays)))
                << Boxes[0].toStdString();
            EXPECT_EQ(form->StringGrid1->Cells(1, 2), craft.Shown ? "Второй" : "");
            form.reset();
            EXPECT_EQ(TFolderSnapshot(Outside).DifferencesFrom(outsideBefore), QStringList{});
            QDir::setCurrent(Folder.Path());
        }
    }
}

// A "base" that links out of the catalogue folder, holding a note of a
// poster left over: an opening shows the films, makes no lock file there and
// removes nothing; a save asks naming the folder, and only Да writes there.
TEST_F(CraftedCatalogue, ABaseLinkedOutIsReadAndWrittenOnlyOnYes) {
    ASSERT_TRUE(QFile::rename(Catalogue + "/base", Outside + "/base"));
    ASSERT_TRUE(QFile::link(Outside + "/base", Catalogue + "/base"));
    QFile(Outside + "/base/posters/aaaaaaaaaa.jpg").open(QIODevice::WriteOnly);
    {
        const TCatalogueLock sender(Outside);
        NotePendingPosters(Outside, {PendingPosterOf("aaaaaaaaaa", "")});
    }
    ASSERT_TRUE(QFile::remove(Outside + "/base/catalogue.lock"));
    for (const bool byCtrlO : {false, true}) {
        for (const TSaveAnswer answer : {TSaveAnswer::No, TSaveAnswer::Yes}) {
            SCOPED_TRACE(std::string(byCtrlO ? "Ctrl+O" : "start-up") +
                         (answer == TSaveAnswer::Yes ? ", Да" : ", Нет"));
            QFile::remove(Outside + "/base/catalogue.lock");
            const TFolderSnapshot outsideBefore(Outside);
            const TFolderSnapshot catalogueBefore(Catalogue);
            Boxes.clear();
            ResetCatalogue();
            std::unique_ptr<TForm1> form;
            if (byCtrlO) {
                form = std::make_unique<TForm1>(ProgramCatalogue(), Folder.FilePath("empty"));
                new TCatalogueEditor(form.get());
                Boxes.clear();
                RunHandler([&] { form->OpenCatalogue(Catalogue); });
            } else {
                form = std::make_unique<TForm1>(ProgramCatalogue(), Catalogue);
                new TCatalogueEditor(form.get());
            }
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
            EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Второй");
            EXPECT_EQ(TFolderSnapshot(Outside).DifferencesFrom(outsideBefore), QStringList{});
            QStringList questions;
            const TSaveQuestion previous =
                SetSaveQuestion([&](const QString&, const QString& text) {
                    questions << text;
                    return answer;
                });
            form->Button3->click();
            SetSaveQuestion(previous);
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
            EXPECT_EQ(questions,
                      QStringList{"Папка " + QDir::toNativeSeparators(Catalogue + "/base") +
                                  " — символическая ссылка на папку " +
                                  QDir::toNativeSeparators(Outside + "/base") +
                                  " вне папки каталога. Записать каталог в папку " +
                                  QDir::toNativeSeparators(Outside + "/base") +
                                  " по этой ссылке?"});
            form.reset();
            const QStringList changed = TFolderSnapshot(Outside).DifferencesFrom(outsideBefore);
            if (answer == TSaveAnswer::No)
                EXPECT_EQ(changed, QStringList{});
            else
                EXPECT_TRUE(changed.contains("new: base/catalogue.lock"))
                    << changed.join('\n').toStdString();
            EXPECT_EQ(TFolderSnapshot(Catalogue).DifferencesFrom(catalogueBefore), QStringList{});
            EXPECT_TRUE(QFileInfo(Catalogue + "/base").isSymLink());
            QDir::setCurrent(Folder.Path());
        }
    }
}

// A reader holding the files past the bound keeps a read-write opening out;
// a rename held up keeps out an opening that only reads (here of a "base"
// linked out). The window says which, at start-up and by Ctrl+O.
TEST_F(CraftedCatalogue, AnOpeningHeldUpSaysWhatTheOtherProgramDoes) {
    const QString base = Catalogue + "/base";
    QFile(base + "/catalogue.lock").open(QIODevice::WriteOnly);
    struct TCase {
        const char* Name;
        bool LinkBaseOut;
        TCatalogueFilesLock::TMode Held;
        QString AtStartUp;
        const char* ByCtrlO;
    };
    const TCase cases[] = {
        {"a reader", false, TCatalogueFilesLock::Reading,
         "Каталог в папке " + base +
             " сейчас читает другая программа, и она не закончила чтение (возможно, она "
             "остановлена), поэтому он не загружен. Когда она закончит, откройте его снова "
             "(Ctrl+O)",
         "сейчас читает другая программа"},
        {"a rename", true, TCatalogueFilesLock::Renaming,
         "Каталог в папке " + base +
             " сейчас изменяет другая программа, и она не закончила замену его файлов "
             "(возможно, она остановлена), поэтому он не загружен. Когда она закончит, "
             "откройте его снова (Ctrl+O)",
         "не закончила замену его файлов"},
    };
    SetCatalogueLockWait(50);
    for (const TCase& c : cases) {
        if (c.LinkBaseOut) {
            ASSERT_TRUE(QFile::rename(base, Outside + "/base"));
            ASSERT_TRUE(QFile::link(Outside + "/base", base));
        }
        for (const bool byCtrlO : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (byCtrlO ? ", Ctrl+O" : ", start-up"));
            std::unique_ptr<TForm1> form;
            if (byCtrlO)
                form = std::make_unique<TForm1>(ProgramCatalogue(), Folder.FilePath("empty"));
            Boxes.clear();
            {
                const TCatalogueFilesLock held(Catalogue, c.Held);
                if (byCtrlO)
                    RunHandler([&] { form->OpenCatalogue(Catalogue); });
                else
                    form = std::make_unique<TForm1>(ProgramCatalogue(), Catalogue);
            }
            ASSERT_EQ(Boxes.size(), 1);
            if (byCtrlO)
                EXPECT_TRUE(Boxes[0].contains(QString::fromUtf8(c.ByCtrlO)))
                    << Boxes[0].toStdString();
            else
                EXPECT_EQ(Boxes[0], c.AtStartUp);
            EXPECT_EQ(form->StringGrid1->Cells(1, 2), "");
            form.reset();
            QDir::setCurrent(Folder.Path());
        }
    }
    SetCatalogueLockWait(-1);
}

} // namespace
#endif
