// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "aboutform/aboutform.h"
#include "editor/savequestion.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "store/tables.h"
#include "tests/support/captionfit.h"
#include "tests/support/filehandles.h"
#include "tests/support/referencepicture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/groupbox.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/codepage.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

namespace {

using StartUp = FormTest;

struct ControlRow {
    const char* name;
    const char* className;
    const char* parent;
    const char* caption; // caption or text, when the control has one
};

// Tries the control types in turn and returns the text of the first that matches. Buttons are
// matched by their Qt base class, so push, bitmap and speed buttons and check boxes share one
// branch. An edit, memo, image or grid falls through to the null string, which compares equal to
// the "" in its row, so those rows do not check any text the control holds.
QString CaptionOf(QWidget* w) {
    if (auto* p = qobject_cast<TPanel*>(w))
        return p->Caption();
    if (auto* l = qobject_cast<TLabel*>(w))
        return l->Caption();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<TGroupBox*>(w))
        return g->Caption();
    return QString();
}

// The controls of the design, each in its parent with its caption, in the
// order they are created (the order in which aligned panels stack). Where they
// lie and how they look is the reference pictures' to say.
const ControlRow kControls[] = {
    {"Panel7", "TPanel", "Form1", ""},
    {"Image1", "TImage", "Panel7", ""},
    {"ScrollBar1", "TScrollBar", "Panel7", ""},
    {"Panel9", "TPanel", "Form1", ""},
    {"Panel5", "TPanel", "Panel9", ""},
    {"Image2", "TImage", "Panel5", ""},
    {"Label10", "TLabel", "Panel5", "Постеры в"},
    {"SpeedButton2", "TSpeedButton", "Panel5", "4 ряда"},
    {"SpeedButton3", "TSpeedButton", "Panel5", "5 рядов"},
    {"SpeedButton5", "TSpeedButton", "Panel5", "7 рядов"},
    {"SpeedButton8", "TSpeedButton", "Panel5", "10 рядов"},
    {"BitBtn2", "TBitBtn", "Panel5", "О программе"},
    {"Panel2", "TPanel", "Panel9", ""},
    {"Label1", "TLabel", "Panel2", "Название"},
    {"Edit1", "TEdit", "Panel2", ""},
    {"Edit2", "TEdit", "Panel2", ""},
    {"Label6", "TLabel", "Panel2", "Режиссер"},
    {"Edit6", "TEdit", "Panel2", ""},
    {"Label7", "TLabel", "Panel2", "В ролях"},
    {"Memo2", "TMemo", "Panel2", ""},
    {"Label11", "TLabel", "Panel2", "magnet гиперссылка"},
    {"Panel1", "TPanel", "Panel9", "magnet"},
    {"Panel8", "TPanel", "Panel9", ""},
    {"Label8", "TLabel", "Panel8", "Постер"},
    {"Edit8", "TEdit", "Panel8", ""},
    {"BitBtn1", "TBitBtn", "Panel8", "Открыть"},
    {"Button4", "TButton", "Panel8", "Добавить"},
    {"CheckBox1", "TCheckBox", "Panel8", "Фильм"},
    {"CheckBox2", "TCheckBox", "Panel8", "Мультфильм"},
    {"CheckBox3", "TCheckBox", "Panel8", "Советский"},
    {"CheckBox4", "TCheckBox", "Panel8", "Российский"},
    {"Label9", "TLabel", "Panel8", "Magnet"},
    {"Edit7", "TEdit", "Panel8", ""},
    {"Button1", "TButton", "Panel8", "Добавить"},
    {"Button2", "TButton", "Panel8", "Удалить"},
    {"Button3", "TButton", "Panel8", "Сохранить"},
    {"Panel4", "TPanel", "Panel9", ""},
    {"StringGrid1", "TStringGrid", "Panel4", ""},
    {"GroupBox1", "TGroupBox", "Panel4", " Описание "},
    {"Memo1", "TMemo", "GroupBox1", ""},
    {"Memo3", "TMemo", "GroupBox1", ""},
};

TEST_F(StartUp, ControlTree) {
    const auto form = OpenForm(false);
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->Caption(), "Зарвеста");
    QHash<QString, qsizetype> created;
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        auto* w = form->findChild<QWidget*>(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), row.className);
        EXPECT_EQ(w->parentWidget()->objectName(), row.parent);
        EXPECT_EQ(CaptionOf(w), QString::fromUtf8(row.caption));
        const qsizetype place = w->parentWidget()->children().indexOf(w);
        EXPECT_GT(place, created.value(row.parent, -1)) << "created out of the design's order";
        created[row.parent] = place;
    }
    EXPECT_EQ(form->findChild<QObject*>("OpenPictureDialog1")->metaObject()->className(),
              std::string("TOpenPictureDialog"));
}

// From the minimum size up, every control that is shown lies whole inside its
// parent, and so inside the window: none is cut off or pushed out of sight.
TEST_F(StartUp, EveryShownControlLiesWholeInsideItsParentAtEverySize) {
    const auto form = OpenForm();
    for (const QSize size : {QSize(1243, 838), form->minimumSize(), QSize(1900, 1000)}) {
        form->resize(size);
        ASSERT_EQ(form->size(), size);
        SCOPED_TRACE(size.width());
        for (const ControlRow& row : kControls) {
            auto* w = form->findChild<QWidget*>(row.name);
            ASSERT_NE(w, nullptr) << row.name;
            // The wall's canvas is wider than its panel and moved to scroll.
            if (!w->isVisibleTo(form.get()) || w == form->Image1)
                continue;
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
                << row.name << " lies at " << w->x() << ", " << w->y() << ", " << w->width()
                << " x " << w->height() << " in " << row.parent;
        }
    }
}

// The window as the user first sees it, drawn offscreen at the design size on
// an empty catalogue; and the editing panel as it shows when it is opened.
TEST_F(StartUp, LooksAsDesignedAtTheDesignSize) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference pictures are drawn with Debian's fonts";
#endif
    const auto form = OpenForm(false);
    EXPECT_TRUE(MatchesReferencePicture(form->grab().toImage(), "mainwindow"));
    form->Panel8->setVisible(true);
    form->Realign();
    EXPECT_TRUE(MatchesReferencePicture(form->Panel8->grab().toImage(), "editingpanel"));
}

// What the pictures cannot show: the state the other parts start from.
TEST_F(StartUp, DesignStateOfTheSettingsThatMatter) {
    const auto form = OpenForm(false);
    EXPECT_TRUE(form->Panel8->isHidden());
    EXPECT_TRUE(form->Memo3->isHidden());
    EXPECT_TRUE(form->SpeedButton3->Down());
    EXPECT_FALSE(form->SpeedButton2->Down() || form->SpeedButton5->Down() ||
                 form->SpeedButton8->Down());
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->CheckBox2->Checked());
    EXPECT_TRUE(form->CheckBox3->Checked());
    EXPECT_FALSE(form->CheckBox4->Checked());
    EXPECT_TRUE(form->Memo3->WordWrap());
    EXPECT_EQ(form->GroupBox1->maximumWidth(), 500);
    // The film list: 3 columns and 500 rows of 16 pixels, the header row and
    // the number column fixed.
    EXPECT_EQ(form->StringGrid1->ColCount(), 3);
    EXPECT_EQ(form->StringGrid1->RowCount(), 500);
    EXPECT_EQ(form->StringGrid1->FixedRows(), 1);
    EXPECT_EQ(form->StringGrid1->Selection(), (TGridRect{1, 1, 2, 1}));
    EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 16);
    EXPECT_EQ(form->OpenPictureDialog1->InitialDir, "posters");
    EXPECT_EQ(form->OpenPictureDialog1->PreviewSize, QSize(180, 250));
    ASSERT_EQ(form->OpenPictureDialog1->Filter.size(), 5);
    EXPECT_EQ(form->OpenPictureDialog1->Filter.first(),
              "All pictures (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)");
    EXPECT_EQ(form->minimumSize(), QSize(792, 613));
}

TEST_F(StartUp, DescriptionHasAVerticalScrollBarOnlyAndLongLinesStayWhole) {
    const auto form = OpenForm();
    const QString wide = QString(80, QLatin1Char('x'));
    form->Memo1->SetText(wide + "\nshort");
    // Lets the event loop run, so that the layout and the scroll bars have caught up with the new
    // text before they are asked about.
    QTest::qWait(20);
    // The precondition of the test: if 80 letters fitted into the memo, a missing horizontal bar
    // and an unbroken line would prove nothing.
    ASSERT_GT(form->Memo1->fontMetrics().horizontalAdvance(wide), form->Memo1->width());
    // The long line comes back as one entry, so neither wrapping nor the width of the memo has
    // split it.
    EXPECT_EQ(form->Memo1->Lines(), (QStringList{wide, "short"}));
    EXPECT_TRUE(form->Memo1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->Memo1->horizontalScrollBar()->isVisible());
    // Without the bar the caret still brings the end of the line into view.
    form->Memo1->moveCursor(QTextCursor::End);
    // The caret goes from the end of "short" up into the long line and then to its 80th letter,
    // which lies past the right edge. The hidden bar's value still holds the horizontal offset, so
    // a value above 0 shows that the view moved.
    form->Memo1->moveCursor(QTextCursor::Up);
    form->Memo1->moveCursor(QTextCursor::EndOfLine);
    form->Memo1->ensureCursorVisible();
    EXPECT_GT(form->Memo1->horizontalScrollBar()->value(), 0);
}

// The widths that decide are the texts' own, measured in the fonts that the
// window really gets; the editing panel is shown so that its boxes count too.
TEST_F(StartUp, EveryCaptionFitsWhereItIsPlaced) {
    const auto form = OpenForm();
    form->Panel8->setVisible(true);
    // Showing Panel8 changes the room left for its neighbours; the positions are brought up to
    // date before anything is measured.
    form->Realign();
    // QFontInfo reports the font that was really matched, while font() repeats the family asked
    // for, here "MS Sans Serif" and "Courier New". These two checks come first because other fonts
    // have other widths and would make the result below meaningless.
    EXPECT_EQ(QFontInfo(form->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(form->Memo1->font()).family(), "Liberation Mono");
    // Compared with an empty list and not by its size, so a failure prints the clashes themselves.
    EXPECT_EQ(CaptionClashes(form.get()), QStringList());
}

TEST_F(StartUp, EveryFieldIsNamedByItsCaptionForAssistiveTechnology) {
    const auto form = OpenForm();
    const std::pair<QWidget*, const char*> named[] = {
        {form->Edit1, "Название"}, {form->Edit2, "Категория"}, {form->Edit3, "Год выпуска"},
        {form->Edit4, "Время"},    {form->Edit5, "Премьера"},  {form->Edit6, "Режиссер"},
        {form->Memo2, "В ролях"},  {form->Edit8, "Постер"},    {form->Edit7, "Magnet"},
    };
    for (const auto& [widget, caption] : named) {
        // Asks through the accessibility interface, as a screen reader would, so it does not
        // matter whether the name was set on the field or comes from a buddy label.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(caption));
    }
    // These controls have no caption label to take a name from, so the test asks just for some
    // name. The casts give the list a single element type.
    for (QWidget* own :
         {static_cast<QWidget*>(form->Image1), static_cast<QWidget*>(form->Image2),
          static_cast<QWidget*>(form->Panel1), static_cast<QWidget*>(form->ScrollBar1),
          static_cast<QWidget*>(form->StringGrid1)})
        EXPECT_FALSE(own->accessibleName().isEmpty()) << own->objectName().toStdString();
    EXPECT_EQ(form->Label1->buddy(), form->Edit1);
}

TEST_F(StartUp, LoadsTheCatalogueFillsTheListAndDrawsFiveRows) {
    PutFilm(1, {.Title = "Первый", .Hash = "aa"});
    PutFilm(2, {.Title = "Второй", .Hash = "bb"});
    const auto form = OpenForm(false);
    EXPECT_TRUE(Boxes.isEmpty());
    // One past the highest film number in use: films 1 and 2 give 3, and an empty catalogue gives
    // 1.
    EXPECT_EQ(NextFilm, 3);
    // Cells takes the column first and then the row. Row 0 is the header, so film k stands in row
    // k.
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Второй");
    EXPECT_EQ(form->WallRows, 5);
    // Drawn for the design panel: 838 high in 5 rows.
    EXPECT_EQ(form->CellHeight, 167);
    EXPECT_EQ(form->CellWidth, 125);
    // No film is shown at start.
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(form->Panel1->Caption(), "magnet");
}

TEST_F(StartUp, NoBaseFolderIsAnEmptyCatalogue) {
    QDir("base").removeRecursively();
    auto form = std::make_unique<TForm1>(ProgramCatalogue());
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(NextFilm, 1);
    EXPECT_EQ(NextDescriptionRow, 1);
    EXPECT_EQ(NextDescriptionLine, 1);
    EXPECT_EQ(form->WallRows, 5);
    EXPECT_EQ(form->StringGrid1->Cells(1, 1), "");
}

TEST_F(StartUp, LoadErrorIsShownAndSkipsTheListAndTheWall) {
    if (!CanUseUpFileHandles)
        GTEST_SKIP() << "no limit of open files to be used up on Windows";
    PutFilm(1, {.Title = "Первый"});
    SaveAndForget();
    std::unique_ptr<TForm1> form;
    {
        NoFreeFileHandles exhausted;
        form = std::make_unique<TForm1>(ProgramCatalogue());
    }
    EXPECT_EQ(Boxes, QStringList{"Too many open files."});
    // The steps before the load ran, those after it did not.
    EXPECT_EQ(form->MaxScroll, 8000 - 850);
    EXPECT_EQ(form->StringGrid1->Cells(0, 0), "");
    EXPECT_EQ(form->WallRows, 0);
    EXPECT_EQ(form->Image1->Picture(), nullptr);
    // With no drawing the scroll bar keeps its design range.
    EXPECT_EQ(form->ScrollBar1->Max(), 1024);
    EXPECT_EQ(form->ScrollBar1->PageSize(), 0);
    // The window is still there, and a resize draws nothing while no row count is known.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->resize(1000, 700);
    EXPECT_EQ(form->WallRows, 0);
    EXPECT_EQ(form->Image1->Picture(), nullptr);
    EXPECT_EQ(form->StringGrid1->ColWidths(2), form->StringGrid1->width() - 120);
}

// Another writer keeps the catalogue through the whole wait at start-up: the
// window says so, loads nothing, and no save writes its empty tables.
TEST_F(StartUp, ACatalogueAnotherWriterKeepsIsNotLoadedAndNotOverwritten) {
    // What happens once the wait is over matters here, not its length.
    SetCatalogueLockWait(300);
    const auto wait = qScopeGuard([] { SetCatalogueLockWait(-1); });
    PutFilm(1, {.Title = "Первый"});
    SaveAndForget();
    const QByteArray films = Folder.ReadFile("base/records.dat");
    std::unique_ptr<TForm1> form;
    {
        SetCatalogueWriterName(QStringLiteral("zarvesta-catalogue import"));
        const TCatalogueLock other(QString{});
        form = std::make_unique<TForm1>(ProgramCatalogue());
    }
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("Каталог в папке ")) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains("(zarvesta-catalogue import, process "))
        << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains("он не загружен")) << Boxes[0].toStdString();
    // The wait cursor went with the wait.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(NextFilm, 1);
    Boxes.clear();
    new TCatalogueEditor(form.get());
    form->Button3->click();
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Folder.ReadFile("base/records.dat"), films);
}

TEST_F(StartUp, ResizeRedrawsForThePanelWithTheSameRows) {
    const auto form = OpenForm();
    // Moves away from the 5 rows of the start, so that the resize can be seen to keep the current
    // choice and not fall back to the first one.
    form->SpeedButton2->click();
    EXPECT_EQ(form->WallRows, 4);
    form->resize(792, 613);
    EXPECT_EQ(form->Panel7->height(), 613);
    EXPECT_EQ(form->WallRows, 4);
    // 613 / 4 = 153 in whole pixels; with 5 rows it would be 122.
    EXPECT_EQ(form->CellHeight, 613 / 4);
    EXPECT_EQ(form->StringGrid1->ColWidths(2), form->StringGrid1->width() - 120);
}

TEST_F(StartUp, SaveButtonWritesTheCatalogueAndShowsItsError) {
    PutFilm(1, {.Title = "Первый"});
    const auto form = OpenForm(false);
    // Removed after the load, so the window's tables still hold the film while the disk no longer
    // does.
    QFile::remove("base/records.dat");
    // The files are no longer what the window loaded: it asks before it saves.
    QStringList questions;
    // Replaces the question box with an answer of Yes and returns the handler that was there, to
    // be put back later.
    const TSaveQuestion previous = SetSaveQuestion([&](const QString&, const QString& text) {
        questions << text;
        return TSaveAnswer::Yes;
    });
    form->Button3->click();
    // Put back straight after the click: the handler refers to the local list and must not stay
    // installed once the test has ended.
    SetSaveQuestion(previous);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(Boxes.isEmpty());
    // The file removed above exists again and has its full size for one film.
    EXPECT_EQ(QFileInfo("base/records.dat").size(), 712);
    // Now the folder itself is gone, so the second save cannot create its file and has to report
    // that. Boxes was empty until here, so the one text in it belongs to this save.
    QDir("base").removeRecursively();
    form->Button3->click();
    EXPECT_EQ(Boxes, QStringList{"Invalid filename."});
}

// A window given a catalogue folder loads, draws, imports and saves there and
// never in the working folder.
TEST_F(StartUp, WorksInTheCatalogueFolderItIsGiven) {
    const QString other = Folder.FilePath("other");
    Folder.MakeFolder("other/base/posters");
    PutFilm(1, {.Title = "В другой папке", .Poster = "p1"});
    SaveCatalogue(other);
    ResetCatalogue();
    TBitmap bitmap(PosterWidth, PosterHeight);
    bitmap.Image().fill(qRgb(200, 40, 40));
    const TJPEGImage poster = EncodePoster(bitmap);
    poster.SaveToFile(*PosterPath("p1", other));
    poster.SaveToFile(Folder.FilePath("picture.jpg"));

    TForm1 form(ProgramCatalogue(), other);
    new TCatalogueEditor(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(NextFilm, 2);
    EXPECT_EQ(form.StringGrid1->Cells(1, 1), "В другой папке");
    EXPECT_TRUE(NearColour(PixelAt(form.Image1, 64, 85), qRgb(200, 40, 40)));
    form.ShowFilm(1);
    EXPECT_TRUE(NearColour(PixelAt(form.Image2, 90, 125), qRgb(200, 40, 40)));

    TOpenPictureDialog::SetNextAnswer(Folder.FilePath("picture.jpg"));
    form.BitBtn1->click();
    const QString name = form.Edit8->Text();
    EXPECT_TRUE(QFile::exists(*PosterPath(StringToAnsi(name), other))) << name.toStdString();
    EXPECT_TRUE(QDir("base/posters").isEmpty());

    form.Edit1->SetText("Исправленный");
    form.Button1->click();
    form.Button3->click();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(FilmsFileName));
    ResetCatalogue();
    LoadCatalogue(other);
    EXPECT_EQ(StringOf(Films[1].Title), "Исправленный");
    EXPECT_EQ(StringOf(Films[1].PosterName), name);
}

} // namespace
