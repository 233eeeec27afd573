// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"

#include "editor/savequestion.h"
#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/store/filecallslayer.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/folderdialog.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
void SetModes(const QString& root, mode_t folders, mode_t files) {
    ::chmod(QFile::encodeName(root).constData(), folders);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? folders : files);
    }
}
#endif

// Files of another user while the object lives: "base" and everything in it
// lose their write rights, and a process of root, which may write any file,
// acts as the user nobody, who may read them but not write them.
class TAnotherUsersFiles {
public:
    explicit TAnotherUsersFiles(const QString& folder) : base_(folder + "/base") {
#ifdef _WIN32
        Problem = QStringLiteral("no files of another user to be had on Windows");
#else
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        SetModes(base_, 0555, 0444);
        if (geteuid() != 0)
            return;
        constexpr gid_t nobodyGroup = 65534;
        constexpr uid_t nobodyUser = 65534;
        if (setegid(nobodyGroup) != 0 || seteuid(nobodyUser) != 0) {
            Problem = QStringLiteral("cannot act as nobody: %1").arg(std::strerror(errno));
            if (setegid(0) != 0)
                std::abort();
            return;
        }
        actingAsNobody_ = true;
#endif
    }
    ~TAnotherUsersFiles() {
#ifndef _WIN32
        if (actingAsNobody_ && (seteuid(0) != 0 || setegid(0) != 0))
            std::abort();
        SetModes(base_, 0755, 0644);
#endif
    }
    QString Problem;

private:
    QString base_;
    bool actingAsNobody_ = false;
};

// A read-only medium below `prefix` as the store's file calls meet it: every
// call that would write, make, rename or remove a file fails as there. The
// writer's lock file alone stays writable, so that what is refused is the
// catalogue's own files.
class TReadOnlyMedium : public TFileCallsLayer {
public:
    explicit TReadOnlyMedium(QByteArray prefix) : prefix_(std::move(prefix)) {}
    int Open(const char* path, int flags, int& fd) override {
        if (Below(path) && !QByteArray(path).endsWith("catalogue.lock") &&
            (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0)
            return EROFS;
        return TFileCallsLayer::Open(path, flags, fd);
    }
    int Link(const char* existing, const char* newPath) override {
        return Below(newPath) ? EROFS : TFileCallsLayer::Link(existing, newPath);
    }
    int Rename(const char* from, const char* to) override {
        return Below(from) || Below(to) ? EROFS : TFileCallsLayer::Rename(from, to);
    }
    int Unlink(const char* path) override {
        return Below(path) ? EROFS : TFileCallsLayer::Unlink(path);
    }

private:
    bool Below(const char* path) const { return QByteArray(path).startsWith(prefix_); }
    QByteArray prefix_;
};

// What changed in a catalogue folder; the writer's lock file, which the
// simulated medium leaves writable to the lock, is the lock's own.
QStringList ChangesBesideTheLock(const TFolderSnapshot& after, const TFolderSnapshot& before) {
    QStringList changes = after.DifferencesFrom(before);
    changes.removeAll("changed: base/catalogue.lock");
    return changes;
}

class ReadOnlyCatalogue : public FormTest {
protected:
    ReadOnlyCatalogue() {
        previous_ = SetSaveQuestion([this](const QString&, const QString& text) {
            Questions << text;
            return Answer;
        });
    }
    ~ReadOnlyCatalogue() override {
        SetSaveQuestion(previous_);
        SetNextFolderAnswer(std::nullopt);
    }

    static QString ReasonFor(const QString& folder, const QString& why,
                             const QString& outcome = "Сохранение отменено, ничего не записано") {
        return QStringLiteral("Каталог в папке %1 открыт только для просмотра: %2. %3.")
            .arg(QDir::toNativeSeparators(folder), why, outcome);
    }

    TSaveAnswer Answer = TSaveAnswer::Cancel;
    QStringList Questions;

private:
    TSaveQuestion previous_;
};

// Files this user may not write, or a medium nobody may write: the start-up
// says "File access denied." and shows the catalogue for viewing; Сохранить
// and the close question's Да refuse with the reason and write nothing, Нет
// closes.
TEST_F(ReadOnlyCatalogue, IsShownAtStartUpAndNeverWritten) {
    enum class TMeans { AnotherUser, ReadOnlyMedium, LeftoversOnAReadOnlyMedium };
    for (const TMeans means :
         {TMeans::AnotherUser, TMeans::ReadOnlyMedium, TMeans::LeftoversOnAReadOnlyMedium}) {
        SCOPED_TRACE(means == TMeans::AnotherUser ? "another user"
                     : means == TMeans::ReadOnlyMedium
                         ? "read-only medium"
                         : "a save's leftovers on a read-only medium");
        ResetCatalogue();
        PutFilm(1, {.Title = "Первый", .Poster = "p1", .Description = {"Строка"}});
        PutFilm(2, {.Title = "Второй"});
        SaveAndForget();
        WritePoster("p1", 180, 240, qRgb(200, 40, 40));
        if (means == TMeans::LeftoversOnAReadOnlyMedium) {
            // What a save cut off before its record leaves: a new file
            // beside the old one, which the recovery would take away.
            Folder.WriteFile("base/records.dat.tmp", QByteArray(712, 'n'));
        }
        const TFolderSnapshot before(Folder.Path());
        std::unique_ptr<TAnotherUsersFiles> anotherUser;
        std::unique_ptr<TReadOnlyMedium> medium;
        QString why;
        if (means == TMeans::AnotherUser) {
            anotherUser = std::make_unique<TAnotherUsersFiles>(Folder.Path());
            if (!anotherUser->Problem.isEmpty())
                GTEST_SKIP() << anotherUser->Problem.toStdString();
            why = QStringLiteral("изменять файл %1 вам не разрешено")
                      .arg(QDir::toNativeSeparators(
                          QDir::current().absoluteFilePath(QStringLiteral("base/records.dat"))));
        } else {
            medium = std::make_unique<TReadOnlyMedium>("base/");
            why = QStringLiteral("он лежит на носителе только для чтения");
        }
        Boxes.clear();
        Questions.clear();
        auto form = std::make_unique<TForm1>(ProgramCatalogue());
        new TCatalogueEditor(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

        EXPECT_EQ(Boxes, QStringList{"File access denied."});
        EXPECT_EQ(NextFilm, 3);
        EXPECT_EQ(form->StringGrid1->Cells(1, 1), "Первый");
        EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Второй");
        ASSERT_EQ(form->DrawnPosters.size(), 1u);
        SelectRow(*form, 1);
        form->ShowFilm(1);
        EXPECT_EQ(form->Edit1->Text(), "Первый");

        // An edit stays in memory; no save writes it.
        SelectRow(*form, 3);
        form->Edit1->SetText("Новый");
        form->Button1->click();
        ASSERT_EQ(NextFilm, 4);
        Boxes.clear();
        form->Button3->click();
        const QString reason = ReasonFor(QDir::currentPath(), why);
        EXPECT_EQ(Boxes, QStringList{reason});
        EXPECT_TRUE(Questions.isEmpty());
        EXPECT_TRUE(EditorOf(*form).StoredSinceSave);

        // Nor does a poster's import, from the dialog or a drop, make a file.
        const QString picture = QDir::current().absoluteFilePath("base/posters/p1.jpg");
        const QString noPoster = ReasonFor(QDir::currentPath(), why, "Постер не добавлен");
        Boxes.clear();
        TOpenPictureDialog::SetNextAnswer(picture);
        form->BitBtn1->click();
        // The refusal came before the dialog: its answer is still there, and
        // used up here, so that no later dialog of this process gets it.
        EXPECT_TRUE(TOpenPictureDialog(nullptr).Execute());
        form->Panel8->setVisible(true);
        RunHandler(
            [&] { EditorOf(*form).Image2DragDrop(nullptr, {QUrl::fromLocalFile(picture)}); });
        EXPECT_EQ(Boxes, QStringList({noPoster, noPoster}));
        EXPECT_EQ(form->Edit8->Text(), "");

        Boxes.clear();
        Answer = TSaveAnswer::Yes;
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Questions, QStringList{"Сохранить изменения в каталоге?"});
        EXPECT_EQ(Boxes, QStringList{reason});
        Answer = TSaveAnswer::No;
        EXPECT_TRUE(form->close());
        form.reset();
        anotherUser.reset();
        medium.reset();
        EXPECT_EQ(ChangesBesideTheLock(TFolderSnapshot(Folder.Path()), before), QStringList{});
    }
}

// A file that cannot even be read leaves nothing to show: the start-up says
// so once, and the empty tables are never saved over the files.
TEST_F(ReadOnlyCatalogue, AFileThatCannotBeReadEitherIsNotShownAndNotOverwritten) {
    class TUnreadableFilms : public TReadOnlyMedium {
    public:
        TUnreadableFilms() : TReadOnlyMedium("base/") {}
        int Open(const char* path, int flags, int& fd) override {
            if (QByteArray(path).endsWith("records.dat"))
                return EACCES;
            return TReadOnlyMedium::Open(path, flags, fd);
        }
    };
    PutFilm(1, {.Title = "Первый"});
    SaveAndForget();
    const TFolderSnapshot before(Folder.Path());
    {
        const TUnreadableFilms unreadable;
        const auto form = std::make_unique<TForm1>(ProgramCatalogue());
        new TCatalogueEditor(form.get());
        EXPECT_EQ(Boxes, QStringList{"File access denied."});
        EXPECT_EQ(NextFilm, 1);
        EXPECT_EQ(form->StringGrid1->Cells(1, 1), "");
        Boxes.clear();
        form->Button3->click();
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes[0].startsWith("Каталог загружен не полностью")) << Boxes[0].toStdString();
    }
    EXPECT_EQ(ChangesBesideTheLock(TFolderSnapshot(Folder.Path()), before), QStringList{});
}

// Ctrl+O into a catalogue on a read-only medium shows it for viewing as the
// start-up does; the next catalogue opened, one that can be written, saves.
TEST_F(ReadOnlyCatalogue, CtrlOShowsItForViewingAndTheNextCatalogueSavesAgain) {
    Folder.MakeFolder("b/base");
    PutFilm(1, {.Title = "B 1"});
    SaveCatalogue(Folder.FilePath("b"));
    ResetCatalogue();
    PutFilm(1, {.Title = "A 1"});
    const auto form = OpenForm();
    const QString a = QDir::currentPath();
    const QString b = QFileInfo(Folder.FilePath("b")).absoluteFilePath();
    const TFolderSnapshot before(b);
    {
        const TReadOnlyMedium medium(QFile::encodeName(b) + "/");
        SetNextFolderAnswer(b);
        QTest::keyClick(form->Edit1, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(Boxes, QStringList{"File access denied."});
        EXPECT_EQ(form->CatalogueFolder, b);
        EXPECT_EQ(form->StringGrid1->Cells(1, 1), "B 1");
        Boxes.clear();
        form->Button3->click();
        EXPECT_EQ(Boxes, QStringList{ReasonFor(b, "он лежит на носителе только для чтения")});
    }
    EXPECT_EQ(ChangesBesideTheLock(TFolderSnapshot(b), before), QStringList{});

    Boxes.clear();
    SetNextFolderAnswer(a);
    QTest::keyClick(form->Edit1, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->CatalogueFolder, a);
    SelectRow(*form, 2);
    form->Edit1->SetText("A 2");
    form->Button1->click();
    form->Button3->click();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    EXPECT_EQ(QFileInfo("base/records.dat").size(), 2 * 712);
}

} // namespace
