// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"

#include "editor/savequestion.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/tables.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/groupbox.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using EditorWindow = FormTest;

void PressCtrlE(TForm1& form, QWidget* target = nullptr) {
    QTest::keyClick(target ? target : &form, Qt::Key_E, Qt::ControlModifier);
}

TEST_F(EditorWindow, CtrlEShowsAndHidesThePanelAndTheLinkBox) {
    const auto form = OpenForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QRect listArea = form->Panel4->geometry();
    ASSERT_TRUE(form->Panel8->isHidden());
    ASSERT_TRUE(form->Memo3->isHidden());

    PressCtrlE(*form);

    EXPECT_TRUE(form->Panel8->isVisible());
    EXPECT_TRUE(form->Memo3->isVisible());
    // The panel stacks below the magnet bar, the list area below the panel.
    EXPECT_EQ(form->Panel8->geometry().top(), form->Panel1->geometry().bottom() + 1);
    EXPECT_EQ(form->Panel8->height(), 134);
    EXPECT_EQ(form->Panel8->width(), form->Panel1->width());
    EXPECT_EQ(form->Panel4->geometry().top(), form->Panel8->geometry().bottom() + 1);
    EXPECT_EQ(form->Panel4->geometry().bottom(), listArea.bottom());
    // The link box sits at the bottom of the description frame, below the description.
    EXPECT_EQ(form->Memo3->height(), 61);
    EXPECT_EQ(form->Memo3->geometry().top(), form->Memo1->geometry().bottom() + 1);
    EXPECT_EQ(form->Memo3->width(), form->Memo1->width());
    EXPECT_GT(form->Memo3->geometry().bottom(), form->GroupBox1->height() - 8);

    PressCtrlE(*form);

    EXPECT_TRUE(form->Panel8->isHidden());
    EXPECT_TRUE(form->Memo3->isHidden());
    EXPECT_EQ(form->Panel4->geometry(), listArea);
}

TEST_F(EditorWindow, CtrlEWorksFromAControlThatHasTheFocus) {
    const auto form = OpenForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->StringGrid1->setFocus();
    PressCtrlE(*form, QApplication::focusWidget());
    EXPECT_TRUE(form->Panel8->isVisible());
    form->Edit7->setFocus();
    PressCtrlE(*form, form->Edit7);
    EXPECT_TRUE(form->Panel8->isHidden());
}

// Films on disk: the size of the films file in whole records.
qint64 FilmsOnDisk() {
    return QFileInfo(FilmsFileName).size() / qint64(sizeof(TFilmRecord));
}

class Closing : public FormTest {
protected:
    Closing() {
        previous_ = SetSaveQuestion([this](const QString& caption, const QString& text) {
            Questions << caption + ": " + text;
            return Answer;
        });
    }
    ~Closing() override { SetSaveQuestion(previous_); }

    // Three films on disk and a fourth stored in memory.
    std::unique_ptr<TForm1> OpenAndStore() {
        for (uint16_t k = 1; k <= 3; ++k)
            PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
        auto form = OpenForm();
        SelectRow(*form, 4);
        form->Edit1->SetText("Новый");
        form->Button1->click();
        EXPECT_EQ(NextFilm, 5);
        return form;
    }

    TSaveAnswer Answer = TSaveAnswer::Cancel;
    QStringList Questions;

private:
    TSaveQuestion previous_;
};

TEST_F(Closing, WithNothingStoredClosesAtOnceAndSavesNothing) {
    PutFilm(1, {.Title = "Фильм"});
    const auto form = OpenForm();
    ASSERT_TRUE(QFile::remove(FilmsFileName));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FilmsFileName));
}

TEST_F(Closing, YesSavesAndCloses) {
    const auto form = OpenAndStore();
    Answer = TSaveAnswer::Yes;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Questions, QStringList{ApplicationTitle() + ": Сохранить изменения в каталоге?"});
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(FilmsOnDisk(), 4);
}

TEST_F(Closing, YesWithAFailingSaveKeepsTheWindowOpen) {
    const auto form = OpenAndStore();
    ASSERT_TRUE(QDir("base").removeRecursively());
    Answer = TSaveAnswer::Yes;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Boxes, QStringList{"Invalid filename."});
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
    // The stores are still there to be saved once the folder is back.
    QDir().mkpath("base");
    Questions.clear();
    EXPECT_TRUE(form->close());
    // The files it loaded are gone, so the save asks before it writes new ones.
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(FilmsOnDisk(), 4);
}

TEST_F(Closing, NoClosesWithoutSaving) {
    const auto form = OpenAndStore();
    Answer = TSaveAnswer::No;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(FilmsOnDisk(), 3);
}

TEST_F(Closing, CancelKeepsTheWindowOpen) {
    const auto form = OpenAndStore();
    Answer = TSaveAnswer::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(FilmsOnDisk(), 3);
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
}

TEST_F(Closing, AfterASaveTheWindowClosesWithoutAsking) {
    const auto form = OpenAndStore();
    form->Button3->click();
    ASSERT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(FilmsOnDisk(), 4);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(Closing, AFailedSaveButtonKeepsTheStoresUnsaved) {
    const auto form = OpenAndStore();
    ASSERT_TRUE(QDir("base").removeRecursively());
    form->Button3->click();
    EXPECT_EQ(Boxes, QStringList{"Invalid filename."});
    Answer = TSaveAnswer::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(Questions.size(), 1);
}

// Another program's save after the window loaded: one more film on disk.
QByteArray SaveBehindTheWindow() {
    QFile films(FilmsFileName);
    EXPECT_TRUE(films.open(QIODevice::Append));
    TFilmRecord film{};
    AssignText(film.Title, "Чужой");
    films.write(reinterpret_cast<const char*>(&film), sizeof film);
    films.close();
    films.open(QIODevice::ReadOnly);
    return films.readAll();
}

QString ReplaceQuestion() {
    return ApplicationTitle() + ": Каталог изменён другой программой после загрузки. Заменить его?";
}

// The save button over files another program changed asks first: Нет writes
// nothing and keeps the stores, Да replaces the files.
TEST_F(Closing, ASaveOverFilesChangedOnDiskAsksFirst) {
    const auto form = OpenAndStore();
    const QByteArray theirs = SaveBehindTheWindow();
    Answer = TSaveAnswer::No;
    form->Button3->click();
    EXPECT_EQ(Questions, QStringList{ReplaceQuestion()});
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(QFileInfo(FilmsFileName).size(), theirs.size());
    {
        // Closed before the next save: Windows renames no file that is open.
        QFile films(FilmsFileName);
        ASSERT_TRUE(films.open(QIODevice::ReadOnly));
        EXPECT_EQ(films.readAll(), theirs);
    }
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);

    Answer = TSaveAnswer::Yes;
    form->Button3->click();
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(FilmsOnDisk(), 4);
    EXPECT_FALSE(EditorOf(*form).StoredSinceSave) << Boxes.join('\n').toStdString();
    // What the window saved is what it compares with next time: no question.
    Questions.clear();
    form->Button3->click();
    EXPECT_TRUE(Questions.isEmpty());
}

// The close question's save goes the same way: Да to saving, Нет to replacing
// the other program's files keeps the window open and the files as they are.
TEST_F(Closing, YesToClosingButNoToReplacingKeepsTheWindowOpen) {
    const auto form = OpenAndStore();
    const QByteArray theirs = SaveBehindTheWindow();
    QList<TSaveAnswer> answers{TSaveAnswer::Yes, TSaveAnswer::No};
    SetSaveQuestion([&](const QString& caption, const QString& text) {
        Questions << caption + ": " + text;
        return answers.takeFirst();
    });
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Questions, QStringList({ApplicationTitle() + ": Сохранить изменения в каталоге?",
                                      ReplaceQuestion()}));
    QFile films(FilmsFileName);
    ASSERT_TRUE(films.open(QIODevice::ReadOnly));
    EXPECT_EQ(films.readAll(), theirs);
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
}

// Whether another writer can take the writer's lock this moment: what the
// tool's writers find while the window's question is open.
QString LockFreeNow() {
    try {
        const TCatalogueLock other(QString{}, TLockWait{.Milliseconds = 0, .Waiting = {}});
        return QStringLiteral("free");
    } catch (const ECatalogueBusy&) {
        return QStringLiteral("busy");
    }
}

// The question about files another program changed is asked while the lock
// is free; after Да the save takes it again and replaces the files only if
// they are still the ones asked about, else it asks again.
TEST_F(Closing, TheReplaceQuestionLeavesTheLockFreeAndComesAgainAfterAnotherSave) {
    const QString again = ApplicationTitle() +
                          ": Каталог снова изменён другой программой, пока был открыт вопрос. "
                          "Заменить его?";
    struct Case {
        QList<TSaveAnswer> answers;
        // Another program saves while the first question is open.
        bool saveMeanwhile;
        QStringList questions;
        // Films on disk afterwards: the window's 4, or theirs.
        bool windowSaved;
    } cases[] = {
        {{TSaveAnswer::Yes}, false, {ReplaceQuestion()}, true},
        {{TSaveAnswer::No}, false, {ReplaceQuestion()}, false},
        {{TSaveAnswer::Yes, TSaveAnswer::No}, true, {ReplaceQuestion(), again}, false},
        {{TSaveAnswer::Yes, TSaveAnswer::Yes}, true, {ReplaceQuestion(), again}, true},
    };
    for (const Case& c : cases) {
        const auto form = OpenAndStore();
        QByteArray theirs = SaveBehindTheWindow();
        QStringList locks;
        QList<TSaveAnswer> answers = c.answers;
        bool savedMeanwhile = false;
        SetSaveQuestion([&](const QString& caption, const QString& text) {
            Questions << caption + ": " + text;
            locks << LockFreeNow();
            if (c.saveMeanwhile && !savedMeanwhile) {
                savedMeanwhile = true;
                const TCatalogueLock other(QString{}, TLockWait{.Milliseconds = 0, .Waiting = {}});
                theirs = SaveBehindTheWindow();
            }
            return answers.takeFirst();
        });
        form->Button3->click();
        EXPECT_EQ(Questions, c.questions);
        EXPECT_EQ(locks, QStringList(c.questions.size(), "free"));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
        EXPECT_TRUE(answers.isEmpty());
        if (c.windowSaved) {
            EXPECT_EQ(FilmsOnDisk(), 4);
            EXPECT_FALSE(EditorOf(*form).StoredSinceSave);
        } else {
            EXPECT_EQ(Folder.ReadFile(FilmsFileName), theirs);
            EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
        }
        // The window let go of its lock whatever the answers were.
        EXPECT_EQ(LockFreeNow(), "free");
        Questions.clear();
    }
}

// Where QFile::link makes a symbolic link (on Windows it makes a shortcut).
#ifndef _WIN32
// A films file that links to a file outside the catalogue folder: the save
// asks first, with the lock free, naming the file it would write; Нет writes
// nothing anywhere, Да writes the catalogue there and keeps the link a link.
TEST_F(Closing, ASaveThroughALinkOutOfTheCatalogueAsksNamingItsTarget) {
    for (const TSaveAnswer answer : {TSaveAnswer::No, TSaveAnswer::Yes}) {
        ResetCatalogue();
        QFile::remove(FilmsFileName);
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        for (uint16_t k = 1; k <= 3; ++k)
            PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
        SaveAndForget();
        ASSERT_TRUE(QFile::rename(FilmsFileName, elsewhere.filePath("films.dat")));
        const QString outside = QFileInfo(elsewhere.filePath("films.dat")).canonicalFilePath();
        ASSERT_TRUE(QFile::link(outside, FilmsFileName));
        const QByteArray theirs = Folder.ReadFile(FilmsFileName);
        const TFolderSnapshot elsewhereBefore(elsewhere.path());
        const auto form = std::make_unique<TForm1>(ProgramCatalogue());
        new TCatalogueEditor(form.get());
        SelectRow(*form, 4);
        form->Edit1->SetText("Новый");
        form->Button1->click();
        QStringList locks;
        Questions.clear();
        SetSaveQuestion([&](const QString& caption, const QString& text) {
            Questions << caption + ": " + text;
            locks << LockFreeNow();
            return answer;
        });
        form->Button3->click();
        EXPECT_EQ(
            Questions,
            QStringList{ApplicationTitle() + ": Файл " +
                        QDir::toNativeSeparators(QDir::current().absoluteFilePath(FilmsFileName)) +
                        " — символическая ссылка на файл " + QDir::toNativeSeparators(outside) +
                        " вне папки каталога. Записать каталог в файл " +
                        QDir::toNativeSeparators(outside) + " по этой ссылке?"});
        EXPECT_EQ(locks, QStringList{"free"});
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
        EXPECT_EQ(QFileInfo(FilmsFileName).symLinkTarget(), outside);
        const QStringList changed =
            TFolderSnapshot(elsewhere.path()).DifferencesFrom(elsewhereBefore);
        if (answer == TSaveAnswer::No) {
            EXPECT_EQ(changed, QStringList{});
            EXPECT_EQ(Folder.ReadFile(FilmsFileName), theirs);
            EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
        } else {
            EXPECT_EQ(changed, QStringList{"changed: films.dat"});
            EXPECT_EQ(FilmsOnDisk(), 4);
            EXPECT_FALSE(EditorOf(*form).StoredSinceSave);
        }
    }
}

#endif

} // namespace
