// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/stringgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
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

// Opened at start-up or by Ctrl+O, the catalogue shows its films, nothing
// outside it changes (no new file either), and nothing in it but what the
// window may make; a save is refused with the lock file's reason.
TEST_F(CraftedCatalogue, OpeningChangesNothingOutside) {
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
                form = std::make_unique<TForm1>(Folder.FilePath("empty"));
                form->WireEditing();
                Boxes.clear();
                form->OpenCatalogue(Catalogue);
            } else {
                form = std::make_unique<TForm1>(Catalogue);
                form->WireEditing();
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
}

} // namespace
