// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/cataloguefolder.h"
#include "mainwindow/windowlock.h"
#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguesnapshot.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/folderdialog.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Switches the window to another catalogue folder, picked in a dialog or filled with demo films
// once the user agrees. Both routes end in OpenCatalogue, which loads first and changes the
// window's state only after that succeeds, then lets ResetBrowsing rebuild the list, details and
// wall. The question and the demo writer sit in function-local statics shared by all callers;
// while one is empty, the built-in dialog or the catalogue tool does the work.
TDemoQuestion& DemoQuestion() {
    static TDemoQuestion question;
    return question;
}

TDemoWriter& DemoWriter() {
    static TDemoWriter writer;
    return writer;
}

// Yes only when the user says so: No is the default and Escape's answer.
bool AskDemoQuestion(QWidget* parent, const QString& caption, const QString& text) {
    // An installed question answers in place of the dialog, so no message box opens.
    if (DemoQuestion())
        return DemoQuestion()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    TModalLoopScope modal;
    box.exec();
    return box.clickedButton() == yes;
}

QString WriteDemo(const QString& folder) {
    if (DemoWriter())
        return DemoWriter()(folder);
    return WriteDemoCatalogue(CatalogueToolPath(QCoreApplication::applicationDirPath()), folder);
}
} // namespace

TDemoQuestion SetDemoQuestion(TDemoQuestion question) {
    // The previous function goes back to the caller, who can install it again later.
    TDemoQuestion previous = std::move(DemoQuestion());
    DemoQuestion() = std::move(question);
    return previous;
}

TDemoWriter SetDemoWriter(TDemoWriter writer) {
    TDemoWriter previous = std::move(DemoWriter());
    DemoWriter() = std::move(writer);
    return previous;
}

void TForm1::ChooseCatalogue() {
    // Asked before the folder dialog opens: a refusal leaves the current catalogue in place.
    if (!CloseQuery())
        return;
    const QString start = CatalogueFolder.isEmpty() ? QDir::currentPath()
                                                    : QFileInfo(CatalogueFolder).absoluteFilePath();
    const QString folder = SelectFolder(this, QStringLiteral("Открыть каталог"), start);
    // An empty name means that no folder was chosen.
    if (!folder.isEmpty())
        OpenCatalogue(folder);
}

void TForm1::OpenCatalogue(const QString& folder) {
    const QString path = QFileInfo(folder).absoluteFilePath();
    QString problem = UnreadableCatalogue(path);
    TWindowLoad load;
    if (problem.isEmpty()) {
        // A load that fails leaves the tables as the catalogue on show had them.
        const TCatalogueSnapshot before(Catalogue);
        try {
            load = LoadForWindow(Catalogue, path);
        } catch (const Exception& error) {
            before.Restore();
            problem = error.Message();
        }
    }
    if (!problem.isEmpty())
        throw Exception(QStringLiteral("Каталог в папке \"%1\" не открыт: %2 Открытым остаётся "
                                       "прежний каталог")
                            .arg(QDir::toNativeSeparators(path), ErrorBoxText(problem)));
    // As at start-up, the catalogue's folder is the working folder, where the
    // picture dialog opens.
    QDir::setCurrent(path);
    CatalogueFolder = path;
    if (OnCatalogueOpened)
        OnCatalogueOpened(this);
    ReadOnlyReason = load.ReadOnlyReason;
    ResetBrowsing();
    // As at start-up: files that may not be written are said to be so, and
    // the catalogue is shown for viewing.
    if (!load.Denied.isEmpty())
        HandleException(Exception(load.Denied));
    if (const QString overfull = OverfullAtOpeningMessage(CatalogueOverfullFiles(Catalogue));
        !overfull.isEmpty())
        HandleException(Exception(overfull));
    // As at start-up: a file the recovery kept aside is the author's to judge.
    if (!CatalogueRecoveryNotes(Catalogue).isEmpty())
        HandleException(Exception(RecoveryNotesText(CatalogueRecoveryNotes(Catalogue))));
}

// The list, the details and the wall as a start-up leaves them: no film
// shown, row 1 selected, the wall at its design place.
void TForm1::ResetBrowsing() {
    // The filter's criteria belong to the catalogue left behind.
    if (!Panel11->isHidden())
        HideFilterStrip();
    // FillFilmList stops at the first untitled film, so without this a shorter catalogue would
    // show the old one's rows below its own.
    StringGrid1->ClearCells();
    StringGrid1->SetSelection(TGridRect{1, 1, 2, 1});
    StringGrid1->SetTopRow(1);
    FillFilmList();
    ClearFilmDetails();
    // Follows ClearFilmDetails, which has just painted the placeholder into this image.
    Image2->ClearPicture();
    Panel1->SetCaption(QStringLiteral("magnet"));
    // The bar goes first: its change event can write to Drag and move Image1, and the lines below
    // then set both to their starting values.
    ScrollBar1->SetPosition(0);
    Drag = TDragState();
    WheelPending = 0;
    Image1->SetLeft(1);
    // The row count in use is kept, so a wall of 7 rows stays at 7. Before any drawing it is 0,
    // which DrawPosterWall would ignore, hence the 5.
    DrawPosterWall(WallRows ? WallRows : 5);
}

void TForm1::WelcomeToEmptyCatalogue(const QString& folder) {
    if (HoldsCatalogue(folder))
        return;
    const QString path = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    const QString text =
        QStringLiteral("Ваш каталог фильмов пока пуст. Его место — папка\n%1:\nв ней папка base с "
                       "файлами каталога и папкой posters с постерами.\n\nДругой каталог "
                       "открывается клавишами Ctrl+O, все клавиши окна показывает F1.\n\nЗаписать "
                       "в эту папку демонстрационный "
                       "каталог из придуманных фильмов?")
            .arg(path);
    if (!AskDemoQuestion(this, ApplicationTitle(), text))
        return;
    if (const QString problem = WriteDemo(folder); !problem.isEmpty())
        throw Exception(QStringLiteral("Демонстрационный каталог не записан: %1").arg(problem));
    OpenCatalogue(folder);
}
