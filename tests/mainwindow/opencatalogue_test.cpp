// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "editor/savequestion.h"
#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/folderdialog.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {

// A pick in the list, as the wall makes one.
void SelectRow(TForm1& form, int row) {
    // Row and film number are the same here, since row 0 holds the headings. The selection covers
    // columns 1 and 2 of that one row, so Selection().Top gives the film picked.
    form.StringGrid1->SetTopRow(row);
    form.StringGrid1->SetSelection(TGridRect{1, row, 2, row});
    form.ShowFilm(static_cast<uint16_t>(row));
}

// Catalogue A (films "A 1" .. "A 12") in the working folder, catalogue B
// (two films) in the folder "b" below it.
class OpenCatalogue : public FormTest {
protected:
    // The save question is answered from the fixture instead of by a dialog that would wait for a
    // user. Answer is read at the moment the question is asked, so a test may change it between
    // two openings.
    OpenCatalogue() {
        previousQuestion_ = SetSaveQuestion([this](const QString&, const QString& text) {
            Questions << text;
            return Answer;
        });
    }
    ~OpenCatalogue() override {
        // The function put in by the constructor holds a pointer to this fixture, so the previous
        // one must be back before the fixture is gone. A folder answer that was set but not used
        // is dropped too, or the next chooser would take it.
        SetSaveQuestion(previousQuestion_);
        SetNextFolderAnswer(std::nullopt);
    }

    // B is built first because PutFilm and SaveCatalogue work on the one catalogue in memory: B's
    // two films are put there, saved into "b" and cleared away. The reset then lets A start with
    // nothing left over from B.
    std::unique_ptr<TForm1> OpenA() {
        Folder.MakeFolder("b/base");
        PutFilm(1, {.Title = "B 1", .Hash = "bb1"});
        PutFilm(2, {.Title = "B 2"});
        SaveCatalogue(Folder.FilePath("b"));
        ResetCatalogue();
        for (uint16_t k = 1; k <= 12; ++k)
            PutFilm(k, {.Title = QString("A %1").arg(k), .Hash = QString("a%1").arg(k)});
        auto form = OpenForm();
        form->activateWindow();
        // An EXPECT and not an ASSERT, because a fatal assertion can only stand in a function
        // returning void. The window has to be active for setFocus to give a box the keyboard.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A film shown and the wall moved, so that a reset shows.
        SelectRow(*form, 7);
        // Any place other than 0 would do: it tells a wall that was reset from one left alone.
        form->ScrollBar1->SetPosition(300);
        return form;
    }

    // The key goes straight to the given widget, so a test can show that the shortcut works from a
    // text box as well as from the list.
    static void CtrlO(QWidget* target) { QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier); }

    // Holds only after OpenA with no other pick or scroll since: film 7 and position 300 are what
    // OpenA leaves. NextFilm is the first free number, so twelve films make it 13.
    static void ExpectCatalogueA(const TForm1& form) {
        EXPECT_EQ(NextFilm, 13);
        EXPECT_EQ(form.StringGrid1->Cells(1, 12), "A 12");
        EXPECT_EQ(form.StringGrid1->Selection().Top, 7);
        EXPECT_EQ(form.Edit1->Text(), "A 7");
        EXPECT_EQ(form.ScrollBar1->Position(), 300);
    }

    // With Cancel as the default, a question that a test did not foresee leaves the old catalogue
    // open.
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    // The text of each question in the order asked; a test going through several cases clears it
    // itself.
    QStringList Questions;

private:
    TSaveQuestion previousQuestion_;
};

TEST_F(OpenCatalogue, CtrlOFromAOneLineBoxLoadsTheChosenCatalogueAndShowsItFromTheStart) {
    const auto form = OpenA();
    // Made absolute because it is compared with the form's folder and with the working folder,
    // which QDir reports as an absolute path.
    const QString b = QFileInfo(Folder.FilePath("b")).absoluteFilePath();
    SetNextFolderAnswer(b);
    form->Edit1->setFocus();
    CtrlO(form->Edit1);

    // Two films in B, so the next free number is 3.
    EXPECT_EQ(NextFilm, 3);
    EXPECT_EQ(form->CatalogueFolder, b);
    // The working folder moves along with the catalogue, so relative paths now lead into B.
    EXPECT_EQ(QDir::currentPath(), b);
    // The list holds B's films only, row 1 selected and first on view.
    EXPECT_EQ(form->StringGrid1->Cells(1, 1), "B 1");
    EXPECT_EQ(form->StringGrid1->Cells(2, 1), "bb1");
    // Rows 3 and 12 were filled by A. If the list were only written over and not cleared, "A 3"
    // would still stand below B's two films.
    EXPECT_EQ(form->StringGrid1->Cells(1, 3), "");
    EXPECT_EQ(form->StringGrid1->Cells(0, 12), "");
    EXPECT_EQ(form->StringGrid1->Cells(1, 0), "Название");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 1);
    EXPECT_EQ(form->StringGrid1->TopRow(), 1);
    // No film shown, the preview blank, the bar's design caption.
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(form->Panel1->Caption(), "magnet");
    EXPECT_EQ(form->Image2->Picture(), nullptr);
    // The wall at its design place, the bar at its start.
    EXPECT_EQ(form->Image1->Left(), 1);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
    // Nothing was stored in the editor since the window opened, so there is nothing to ask about.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
    // A pick and a save go to the new catalogue.
    SelectRow(*form, 2);
    EXPECT_EQ(form->Edit1->Text(), "B 2");
    form->Button3->click();
    EXPECT_TRUE(QFileInfo::exists(Folder.FilePath("b/base/records.dat")));
    // A's file still has its twelve records of 712 bytes, 8544 in all. Had the save of B gone to
    // the old folder, two records, 1424 bytes, would be left there.
    EXPECT_EQ(QFileInfo(Folder.FilePath("base/records.dat")).size(), 12 * 712);
}

// Each pass stores a thirteenth film without saving and then opens B. Cancel keeps the 13 films in
// memory and 12 on disk; No opens B and drops the new film; Yes writes it first, so A has 13 on
// disk, and then opens B.
TEST_F(OpenCatalogue, UnsavedStoresAskFirstAsClosingDoes) {
    struct Case {
        TSaveAnswer answer;
        bool opened;
        qint64 filmsOfAOnDisk;
    } cases[] = {
        {TSaveAnswer::Cancel, false, 12},
        {TSaveAnswer::No, true, 12},
        {TSaveAnswer::Yes, true, 13},
    };
    for (const Case& c : cases) {
        const auto form = OpenA();
        // Taken before the switch, because after No and Yes the working folder is B and a relative
        // path would read the wrong file.
        const QString a = QDir::currentPath();
        // Row 13 is the first free one after A's twelve films, so the store below adds a film and
        // NextFilm goes from 13 to 14.
        SelectRow(*form, 13);
        form->Edit1->SetText("Новый");
        form->Button1->click();
        ASSERT_TRUE(EditorOf(*form).StoredSinceSave);
        Questions.clear();
        Answer = c.answer;
        SetNextFolderAnswer(Folder.FilePath("b"));
        CtrlO(form->StringGrid1);
        EXPECT_EQ(Questions, QStringList{"Сохранить изменения в каталоге?"});
        EXPECT_EQ(NextFilm, c.opened ? 3 : 14) << int(c.answer);
        // The mark stays only after Cancel. After the other two answers it must be gone, or
        // closing the window would ask about a catalogue no longer open.
        EXPECT_EQ(EditorOf(*form).StoredSinceSave, !c.opened) << int(c.answer);
        // 12 records are 8544 bytes and 13 are 9256, so the size alone tells whether the new film
        // was written.
        EXPECT_EQ(QFileInfo(a + "/base/records.dat").size(), c.filmsOfAOnDisk * 712);
        SetNextFolderAnswer(std::nullopt);
        // The next OpenA builds in the working folder, so that has to be A's again. The reset
        // matters as well: OpenA puts B's films in before its own reset, and films left from this
        // pass would be saved into B with them.
        QDir::setCurrent(a);
        ResetCatalogue();
    }
}

TEST_F(OpenCatalogue, AFolderThatCannotBeReadIsRefusedAndTheCatalogueOnShowStays) {
    // One window serves all the cases, so each refusal must leave the state whole for the next
    // one.
    const auto form = OpenA();
    const QString a = QDir::currentPath();
    Folder.WriteFile("a-file", "x");
    Folder.WriteFile("base-file/base", "x");
    // A folder in the place of the file cannot be opened as a file, whatever the access rights
    // are, so this case needs no change of permissions.
    Folder.MakeFolder("records-folder/base/records.dat");
    // The old copy of a save cut off, with no record of the save: the
    // recovery cannot tell which catalogue is whole, and the load fails.
    Folder.WriteFile("damaged/base/records.dat.bak", QByteArray(712, 'y'));
    struct Case {
        const char* folder;
        const char* reason;
    } cases[] = {
        {"missing", "папки"},
        {"a-file", "не папка"},
        {"base-file", "\"base\" — не папка"},
        {"records-folder", "base/records.dat\" не читается"},
        {"damaged", "Прерванное сохранение"},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        SetNextFolderAnswer(Folder.FilePath(c.folder));
        CtrlO(form->Edit1);
        // Fatal, because the checks below read the first box.
        ASSERT_EQ(Boxes.size(), 1) << c.folder;
        EXPECT_TRUE(Boxes[0].startsWith("Каталог в папке \"" +
                                        QDir::toNativeSeparators(Folder.FilePath(c.folder)) +
                                        "\" не открыт: "))
            << Boxes[0].toStdString();
        // The reason is given with forward slashes, while the message shows the path in the
        // system's own form.
        EXPECT_TRUE(Boxes[0].contains(QDir::toNativeSeparators(QString::fromUtf8(c.reason))))
            << Boxes[0].toStdString();
        EXPECT_TRUE(Boxes[0].endsWith("Открытым остаётся прежний каталог.")) << c.folder;
        ExpectCatalogueA(*form);
        EXPECT_EQ(QDir::currentPath(), a) << c.folder;
        // Still empty because A was opened at the start and not through Ctrl+O. The name of a
        // refused folder must not be left here.
        EXPECT_TRUE(form->CatalogueFolder.isEmpty()) << c.folder;
    }
    // Nothing of the refused folders was touched, the damaged one included
    // (beside the writer's lock file that its load took).
    QStringList left = QDir(Folder.FilePath("damaged/base")).entryList(QDir::Files);
    left.removeAll("catalogue.lock");
    EXPECT_EQ(left, QStringList{"records.dat.bak"});
    EXPECT_EQ(Folder.ReadFile("damaged/base/records.dat.bak"), QByteArray(712, 'y'));
}

// A catalogue file holding more entries than its table is told of once,
// at start-up and by Ctrl+O, with its count and the table's capacity; a save
// is then refused.
TEST_F(OpenCatalogue, AFileHoldingMoreThanItsTableIsToldOnceAtOpening) {
    const auto form = OpenA();
    QFile lines(Folder.FilePath("b/base/memos.dat"));
    // Two entries over the limit, so the count and the capacity in the message are different
    // numbers and cannot be mixed up unseen. The size is worked out in 64 bits.
    ASSERT_TRUE(lines.resize(qint64(MaxDescriptionLines + 2) * qint64(sizeof(TDescriptionLine))));
    // The capacity is given once though %3 stands twice, since arg() replaces each occurrence of
    // the lowest marker left.
    const QString said =
        QStringLiteral("В файле %1 больше записей, чем вмещает каталог: их %2, а вмещается не "
                       "больше %3. Загружены первые %3; Сохранить не запишет каталог, чтобы не "
                       "потерять остальные записи")
            .arg(QDir::toNativeSeparators(Folder.FilePath("b/base/memos.dat")))
            .arg(MaxDescriptionLines + 2)
            .arg(MaxDescriptionLines);
    for (const bool byCtrlO : {true, false}) {
        SCOPED_TRACE(byCtrlO ? "Ctrl+O" : "start-up");
        Boxes.clear();
        std::unique_ptr<TForm1> started;
        TForm1* shown = form.get();
        if (byCtrlO) {
            SetNextFolderAnswer(Folder.FilePath("b"));
            CtrlO(form->Edit1);
        } else {
            QDir::setCurrent(Folder.FilePath("b"));
            // The start-up is played by hand: a second window on the program's catalogue, with its
            // own editor, reads the folder made current just before. The first window stays alive
            // beside it.
            started = std::make_unique<TForm1>(ProgramCatalogue());
            new TCatalogueEditor(started.get());
            shown = started.get();
        }
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes[0].startsWith(said)) << Boxes[0].toStdString();
        EXPECT_EQ(shown->StringGrid1->Cells(1, 2), "B 2");
        // The refusal is the second box. It also leaves the overfull file as it was, which the
        // next pass needs.
        shown->Button3->click();
        ASSERT_EQ(Boxes.size(), 2);
        EXPECT_TRUE(Boxes[1].startsWith("Каталог загружен не полностью")) << Boxes[1].toStdString();
    }
}

TEST_F(OpenCatalogue, AFolderWithoutReadPermissionIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights";
#else
    // For root the access rights do not hold, so the folder would open and the refusal could not
    // be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const auto form = OpenA();
    Folder.MakeFolder("closed/base");
    // Write permission alone allows neither listing the folder nor reaching "base" inside it.
    ASSERT_TRUE(QFile::setPermissions(Folder.FilePath("closed"), QFileDevice::WriteOwner));
    SetNextFolderAnswer(Folder.FilePath("closed"));
    CtrlO(form->Edit1);
    // Given back before the first assertion that could end the test, so that the folder can be
    // entered and removed afterwards.
    QFile::setPermissions(Folder.FilePath("closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains("не читается")) << Boxes[0].toStdString();
    ExpectCatalogueA(*form);
#endif
}

TEST_F(OpenCatalogue, ACancelledChooserChangesNothing) {
    const auto form = OpenA();
    // An empty string is the chooser being cancelled; std::nullopt, used elsewhere, takes the
    // prepared answer away.
    SetNextFolderAnswer(QString());
    CtrlO(form->Edit1);
    ExpectCatalogueA(*form);
    EXPECT_TRUE(Boxes.isEmpty());
}

// The first start in the user's own folder.
class FirstStart : public FormTest {
protected:
    FirstStart() {
        previousQuestion_ = SetDemoQuestion([this](const QString&, const QString& text) {
            Questions << text;
            return Answer;
        });
        // The writer reports through its result: an empty string is success, any other text is the
        // reason of the failure. A failing writer returns before it touches the folder.
        previousWriter_ = SetDemoWriter([this](const QString& folder) {
            Written << folder;
            if (!WriterFails.isEmpty())
                return WriterFails;
            // A small catalogue, as the tool would write one.
            QDir(folder).mkpath("base");
            PutFilm(1, {.Title = "Демо 1"});
            PutFilm(2, {.Title = "Демо 2"});
            SaveCatalogue(folder);
            // The films are cleared from memory once they are on disk, so a test that finds them
            // in the list knows that the window loaded them.
            ResetCatalogue();
            return QString();
        });
    }
    ~FirstStart() override {
        // Both replacements point to this fixture and must not outlive it.
        SetDemoQuestion(previousQuestion_);
        SetDemoWriter(previousWriter_);
    }

    // The window on a folder that holds no catalogue at all.
    std::unique_ptr<TForm1> OpenEmpty() {
        // The folder is there while the window opens and is taken away afterwards, which leaves a
        // window standing on a folder without a catalogue.
        QDir().mkpath("base");
        auto form = OpenForm();
        EXPECT_TRUE(QDir("base").removeRecursively());
        return form;
    }

    bool Answer = false;
    // Empty lets the writer succeed; a test sets it to the reason it wants reported.
    QString WriterFails;
    QStringList Questions, Written;

private:
    TDemoQuestion previousQuestion_;
    TDemoWriter previousWriter_;
};

TEST_F(FirstStart, AnEmptyFolderIsExplainedOnceAndTheDemoWrittenOnlyOnYes) {
    // No comes first because it leaves the folder empty, so the second pass starts from the same
    // state.
    for (const bool yes : {false, true}) {
        const auto form = OpenEmpty();
        Questions.clear();
        Answer = yes;
        form->WelcomeToEmptyCatalogue(QDir::currentPath());
        ASSERT_EQ(Questions.size(), 1);
        const QString& text = Questions[0];
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::currentPath())))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Ctrl+O")) << text.toStdString();
        EXPECT_TRUE(text.contains("клавиши окна показывает F1")) << text.toStdString();
        EXPECT_TRUE(text.contains("демонстрационный каталог")) << text.toStdString();
        if (!yes) {
            EXPECT_TRUE(Written.isEmpty());
            EXPECT_FALSE(QFileInfo::exists("base/records.dat"));
            EXPECT_EQ(NextFilm, 1);
            continue;
        }
        // Written is not cleared between the passes, so one entry also shows that the No pass
        // wrote nothing.
        EXPECT_EQ(Written, QStringList{QDir::currentPath()});
        EXPECT_EQ(NextFilm, 3);
        EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Демо 2");
    }
    // With a catalogue there, nothing is said.
    PutFilm(1, {.Title = "Фильм"});
    QDir().mkpath("base");
    const auto form = OpenForm();
    Questions.clear();
    form->WelcomeToEmptyCatalogue(QDir::currentPath());
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(FirstStart, AWriterThatFailsSaysSoAndLoadsNothing) {
    const auto form = OpenEmpty();
    Answer = true;
    WriterFails = "zarvesta-catalogue: no room";
    RunHandler([&] { form->WelcomeToEmptyCatalogue(QDir::currentPath()); });
    // The writer's reason is passed on word for word, with a full stop added.
    EXPECT_EQ(Boxes,
              QStringList{"Демонстрационный каталог не записан: zarvesta-catalogue: no room."});
    EXPECT_EQ(NextFilm, 1);
}

} // namespace
