// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "aboutform/aboutform.h"
#include "keysform/keysform.h"
#include "mainwindow/filmboxes.h"
#include "mainwindow/windowlock.h"
#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "toolkit/controls/application.h"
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
#include "toolkit/controls/windowkeys.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/color.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>

// Builds the main window in code, loads the catalogue into it and answers some of its events. The
// constructor fixes the order: controls first, because the wiring reaches them through their
// member pointers, then FormCreate, which loads the catalogue before the film list is filled and
// the poster wall drawn. The film's text boxes and flag boxes come from tables whose entries point
// at members of the form, so that one loop creates a control, captions it and stores it. A problem
// that leaves the catalogue usable is reported and start-up goes on; a busy catalogue throws and
// cuts it short.
TForm1* Form1 = nullptr;

namespace {
// The design size of the window's client area: the outer 1251 x 865 less the
// frame, which leaves the wall panel its design size of 850 x 838.
constexpr int kDesignClientWidth = 1243;
// The width is the left column's 393 plus the wall panel's 850; both are 838 high.
constexpr int kDesignClientHeight = 838;
// The outer minimum of 800 x 640, less the same frame.
constexpr int kMinClientWidth = 792;
// The frame takes 1251 - 1243 = 8 across and 865 - 838 = 27 down, so 800 x 640 becomes 792 x 613.
constexpr int kMinClientHeight = 613;

// Captions a label and, when a control is given, ties the two together: the caption also becomes
// the control's accessible name, so a screen reader announces the box by the text beside it.
// Without a buddy just the caption is set.
void LabelFor(TLabel* label, const QString& caption, QWidget* buddy = nullptr) {
    label->SetCaption(caption);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(caption);
    }
}
} // namespace

TForm1::TForm1(TCatalogue& catalogue, const QString& catalogueFolder)
    : CatalogueFolder(catalogueFolder), Catalogue(catalogue) {
    // What a writer kept waiting by this window's save is told holds the catalogue.
    SetCatalogueWriterName(QStringLiteral("Зарвеста"));
    LetRecoveryFindPosters(Catalogue);
    CreateControls();
    WireEvents();
    WireAccessibility();
    WireKeys();
    // Last of the steps, since it uses the controls and may throw when the catalogue is busy; the
    // window then exists, but its list and wall have not been filled.
    RunHandler([this] { FormCreate(this); });
    // Creating the window sends it its first size, the design one.
    DispatchResize();
}

TForm1::~TForm1() {
    // The global is cleared only when it points at this window, so destroying one form does not
    // drop a pointer to another.
    if (Form1 == this)
        Form1 = nullptr;
}

// Controls are created parent by parent in the order of the design: aligned
// panels stack in the order they were created.
void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Зарвеста"));
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), 11));
    SetControlColor(this, clBtnFace);
    SetFontColor(this, clWindowText);
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    resize(kDesignClientWidth, kDesignClientHeight);

    CreateWallArea();
    // The left column.
    Panel9 = Make<TPanel>(this, "Panel9");
    SetBounds(Panel9, 0, 0, 393, 838);
    SetAlign(Panel9, TAlign::alLeft);
    CreatePreviewPanel();
    CreateFieldsPanel();
    CreateMagnetBar();
    CreateEditorPanel();
    CreateListAndDescription();
    CreatePictureDialog();
    CreateFindControls();
    CreateFilterControls();

    // Runs after the last control is created, so that the layout takes all of them in.
    Realign();
}

void TForm1::CreateWallArea() {
    Panel7 = Make<TPanel>(this, "Panel7");
    SetBounds(Panel7, 393, 0, 850, 838);
    Image1 = Make<TImage>(Panel7, "Image1");
    // Far wider than the panel that shows it: FormCreate takes the difference of the two widths as
    // the furthest scroll position.
    SetBounds(Image1, 1, 1, 8000, 1024);
    Image1->setAccessibleName(QStringLiteral("Стена постеров"));
    ScrollBar1 = Make<TScrollBar>(Panel7, "ScrollBar1");
    ScrollBar1->setAccessibleName(QStringLiteral("Прокрутка стены"));
    SetBounds(ScrollBar1, 1, 821, 848, 16);
    ScrollBar1->SetMax(1024);
    ScrollBar1->SetPageSize(0);
    // The image reaches down to 1025, past the bar's top at 821, so the bar must stand above it to
    // be seen and clicked.
    ScrollBar1->raise();
    SetAlign(ScrollBar1, TAlign::alBottom);
    // The wall gets whatever the left column, aligned left with its 393, does not take.
    SetAlign(Panel7, TAlign::alClient);
}

void TForm1::CreatePreviewPanel() {
    Panel5 = Make<TPanel>(Panel9, "Panel5");
    SetBounds(Panel5, 1, 1, 391, 256);
    Panel5->SetBevelOuter(TBevelCut::bvNone);
    Panel5->SetBevelInner(TBevelCut::bvLowered);
    SetAlign(Panel5, TAlign::alTop);
    Image2 = Make<TImage>(Panel5, "Image2");
    SetBounds(Image2, 80, 0, 180, 250);
    Image2->setAccessibleName(QStringLiteral("Постер фильма"));
    Label10 = Make<TLabel>(Panel5, "Label10");
    Label10->move(280, 64);
    LabelFor(Label10, QStringLiteral("Постеры в"));
    // The four buttons differ in name, place and caption; they share the group index 1, which
    // makes them one set of choices.
    auto rowButton = [this](const char* name, int top, int height, const QString& caption) {
        auto* button = Make<TSpeedButton>(Panel5, name);
        SetBounds(button, 280, top, 81, height);
        button->SetCaption(caption);
        button->SetGroupIndex(1);
        return button;
    };
    SpeedButton2 = rowButton("SpeedButton2", 88, 33, QStringLiteral("4 ряда"));
    SpeedButton3 = rowButton("SpeedButton3", 131, 30, QStringLiteral("5 рядов"));
    SpeedButton5 = rowButton("SpeedButton5", 171, 30, QStringLiteral("7 рядов"));
    SpeedButton8 = rowButton("SpeedButton8", 211, 30, QStringLiteral("10 рядов"));
    // Must agree with the 5 rows that FormCreate draws first.
    SpeedButton3->SetDown(true);
    BitBtn2 = Make<TBitBtn>(Panel5, "BitBtn2");
    SetBounds(BitBtn2, 280, 11, 81, 31);
    BitBtn2->SetCaption(QStringLiteral("О программе"));
}

void TForm1::CreateFieldsPanel() {
    Panel2 = Make<TPanel>(Panel9, "Panel2");
    SetBounds(Panel2, 1, 257, 391, 240);
    SetAlign(Panel2, TAlign::alTop);
    TLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
    const char* editNames[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
    // The loop takes its count from the table's constant, so a change there has to be matched by
    // the labels here. The two name arrays are not covered by this check and must grow along with
    // them.
    static_assert(std::size(labels) == FieldsPanelBoxCount);
    for (int i = 0; i < FieldsPanelBoxCount; ++i) {
        // Rows are 24 apart: the first box stands at 8, the sixth at 8 + 24 * 5 = 128.
        const int top = 8 + 24 * i;
        const TFilmTextBox& field = FilmTextBoxes[std::size_t(i)];
        *labels[i] = Make<TLabel>(Panel2, labelNames[i]);
        // field.Box points at a member of the form, so this line stores the new box both in that
        // member and in `edit`. Which member it is comes from the table, while the object name
        // comes from editNames; the two orders have to agree.
        TEdit* edit = this->*field.Box = Make<TEdit>(Panel2, editNames[i]);
        // The box starts at 79 and its label ends at 75, which leaves a gap of 4 whatever the
        // caption's length.
        SetBounds(edit, 79, top, 306, 21);
        SetControlColor(edit, clBtnFace);
        LabelFor(*labels[i], field.Caption.toString(), edit);
        (*labels[i])->SetRightAligned(75, top);
    }
    Label7 = Make<TLabel>(Panel2, "Label7");
    Label7->move(9, 144);
    Memo2 = Make<TMemo>(Panel2, "Memo2");
    SetBounds(Memo2, 8, 160, 377, 49);
    SetControlColor(Memo2, clBtnFace);
    Memo2->SetWantReturns(false);
    LabelFor(Label7, QStringLiteral("В ролях"), Memo2);
    Label11 = Make<TLabel>(Panel2, "Label11");
    Label11->move(16, 216);
    LabelFor(Label11, QStringLiteral("magnet гиперссылка"));
}

void TForm1::CreateMagnetBar() {
    Panel1 = Make<TPanel>(Panel9, "Panel1");
    SetBounds(Panel1, 1, 497, 391, 26);
    Panel1->SetCaption(QStringLiteral("magnet"));
    Panel1->setAccessibleName(QStringLiteral("Magnet-ссылка"));
    Panel1->setCursor(Qt::PointingHandCursor);
    auto* copyLink = new QAction(QStringLiteral("Копировать magnet-ссылку"), Panel1);
    // WireEvents finds the action by this name; a change here alone would leave the menu entry
    // without effect.
    copyLink->setObjectName(QStringLiteral("CopyMagnetLink"));
    Panel1->addAction(copyLink);
    // Makes Qt build the context menu from the panel's own actions, so adding the action above is
    // enough to show it.
    Panel1->setContextMenuPolicy(Qt::ActionsContextMenu);
    SetAlign(Panel1, TAlign::alTop);
}

void TForm1::CreateEditorPanel() {
    Panel8 = Make<TPanel>(Panel9, "Panel8");
    // The top of 523 is where the magnet bar ends (497 + 26), and Panel4 is given the same one:
    // this panel starts hidden and the description begins right under the bar.
    SetBounds(Panel8, 1, 523, 391, 134);
    Panel8->setVisible(false);
    SetAlign(Panel8, TAlign::alTop);
    Label8 = Make<TLabel>(Panel8, "Label8");
    Label8->move(16, 9);
    Edit8 = Make<TEdit>(Panel8, "Edit8");
    SetBounds(Edit8, 62, 9, 115, 21);
    SetControlColor(Edit8, clBtnFace);
    // The caption is looked up by the film field the box edits, not by position, so reordering the
    // table does not mislabel it. Edit7 below works the same way.
    LabelFor(Label8, FilmTextBoxOf(&TFilmFields::PosterName).Caption.toString(), Edit8);
    BitBtn1 = Make<TBitBtn>(Panel8, "BitBtn1");
    SetBounds(BitBtn1, 184, 5, 57, 25);
    BitBtn1->SetCaption(QStringLiteral("Открыть"));
    Button4 = Make<TButton>(Panel8, "Button4");
    SetBounds(Button4, 256, 8, 75, 25);
    Button4->SetCaption(QStringLiteral("Добавить"));
    CreateFlagBoxes();
    Label9 = Make<TLabel>(Panel8, "Label9");
    Label9->move(8, 57);
    Edit7 = Make<TEdit>(Panel8, "Edit7");
    SetBounds(Edit7, 8, 73, 377, 21);
    SetControlColor(Edit7, clWindow);
    LabelFor(Label9, FilmTextBoxOf(&TFilmFields::MagnetHash).Caption.toString(), Edit7);
    // The three buttons stand in one row, 80 apart with a width of 75.
    auto editorButton = [this](const char* name, int left, const QString& caption) {
        auto* button = Make<TButton>(Panel8, name);
        SetBounds(button, left, 101, 75, 25);
        button->SetCaption(caption);
        return button;
    };
    Button1 = editorButton("Button1", 8, QStringLiteral("Добавить"));
    Button2 = editorButton("Button2", 88, QStringLiteral("Удалить"));
    Button3 = editorButton("Button3", 168, QStringLiteral("Сохранить"));
}

void TForm1::CreateFlagBoxes() {
    const char* boxNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    const int boxLefts[] = {24, 80, 168, 248};
    // Names and places are listed here but the boxes come from the table, so a flag added there
    // stops the build until it gets both.
    static_assert(std::size(boxNames) == FilmFlagBoxes.size());
    for (std::size_t i = 0; i < FilmFlagBoxes.size(); ++i) {
        const TFilmFlagBox& flag = FilmFlagBoxes[i];
        TCheckBox* box = this->*flag.Box = Make<TCheckBox>(Panel8, boxNames[i]);
        box->SetCaption(flag.Caption.toString());
        // Comes after the caption, because the box takes its size from the text.
        box->adjustSize();
        box->move(boxLefts[i], 37);
    }
    // These two members were set through the table's pointers in the loop above, so the table has
    // to name them both.
    CheckBox1->setChecked(true);
    CheckBox3->setChecked(true);
}

void TForm1::CreateListAndDescription() {
    Panel4 = Make<TPanel>(Panel9, "Panel4");
    SetBounds(Panel4, 1, 523, 391, 314);
    SetAlign(Panel4, TAlign::alClient);
    StringGrid1 = Make<TStringGrid>(Panel4, "StringGrid1");
    StringGrid1->SetColCount(3);
    // The count includes the fixed row, which leaves 499 for films.
    StringGrid1->SetRowCount(500);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(16);
    StringGrid1->SetColor(clBtnFace);
    StringGrid1->setAccessibleName(QStringLiteral("Список фильмов"));
    // The list and the description box below both fill Panel4, one over the other; which of them
    // is seen depends on stacking and visibility, not on layout.
    SetAlign(StringGrid1, TAlign::alClient);
    GroupBox1 = Make<TGroupBox>(Panel4, "GroupBox1");
    GroupBox1->SetCaption(QStringLiteral(" Описание "));
    GroupBox1->setMaximumWidth(500);
    // Opaque, so that the film list behind it stays unseen.
    SetControlColor(GroupBox1, clBtnFace);
    SetAlign(GroupBox1, TAlign::alClient);
    GroupBox1->raise();
    Memo1 = Make<TMemo>(GroupBox1, "Memo1");
    Memo1->setFont(MakeFont(QStringLiteral("Courier New"), 16));
    Memo1->SetVerticalScrollBar(true);
    Memo1->SetWordWrap(false);
    SetControlColor(Memo1, clBtnFace);
    // The group box's caption has a blank at each end for its looks; the accessible name goes
    // without them.
    Memo1->setAccessibleName(GroupBox1->Caption().trimmed());
    SetAlign(Memo1, TAlign::alClient);
    Memo3 = Make<TMemo>(GroupBox1, "Memo3");
    SetBounds(Memo3, 2, 250, 387, 61);
    SetControlColor(Memo3, clWindow);
    Memo3->setVisible(false);
    Memo3->setAccessibleName(QStringLiteral("Magnet-ссылка для вставки"));
    // Stands along the bottom of the group box, where the description memo fills the rest; it
    // starts hidden.
    SetAlign(Memo3, TAlign::alBottom);
}

void TForm1::CreatePictureDialog() {
    OpenPictureDialog1 = Make<TOpenPictureDialog>(this, "OpenPictureDialog1");
    OpenPictureDialog1->InitialDir = QStringLiteral("posters");
    // Every picture type, all of them together first; only JPEG files import.
    OpenPictureDialog1->Filter = {
        QStringLiteral("All pictures (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
        QStringLiteral("JPEG Image File (*.jpg *.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Icons (*.ico)"), QStringLiteral("Metafiles (*.emf *.wmf)")};
    // A poster's own size.
    OpenPictureDialog1->PreviewSize = QSize(180, 250);
}

// Needs every control to exist, since it writes to them directly. Handlers go through Guarded or
// RunHandler instead of being called bare; a new one should do the same.
void TForm1::WireEvents() {
    OnResize = Guarded(this, &TForm1::FormResize);
    Image1->OnMouseDown = Guarded(this, &TForm1::Image1MouseDown);
    Image1->OnMouseMove = Guarded(this, &TForm1::Image1MouseMove);
    Image1->OnMouseUp = Guarded(this, &TForm1::Image1MouseUp);
    ScrollBar1->OnChange = Guarded(this, &TForm1::ScrollBar1Change);
    Image1->OnMouseWheel = Guarded(this, &TForm1::Image1MouseWheel);
    // The same handler as for the wall, so the wheel scrolls alike over the picture and over the
    // bar.
    ScrollBar1->OnMouseWheel = Guarded(this, &TForm1::Image1MouseWheel);
    SpeedButton2->OnClick = Guarded(this, &TForm1::SpeedButton2Click);
    SpeedButton3->OnClick = Guarded(this, &TForm1::SpeedButton3Click);
    SpeedButton5->OnClick = Guarded(this, &TForm1::SpeedButton5Click);
    SpeedButton8->OnClick = Guarded(this, &TForm1::SpeedButton8Click);
    StringGrid1->OnSelectCell = Guarded(this, &TForm1::StringGrid1SelectCell);
    Panel1->OnClick = Guarded(this, &TForm1::Panel1Click);
    // The panel's click and this menu entry are separate paths: the first runs Panel1Click, the
    // second CopyMagnetLink.
    connect(Panel1->findChild<QAction*>(QStringLiteral("CopyMagnetLink")), &QAction::triggered,
            this, [this] { RunHandler([this] { CopyMagnetLink(); }); });
    BitBtn2->OnClick = Guarded(this, &TForm1::BitBtn2Click);

    AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_O),
                 [this] { RunHandler([this] { ChooseCatalogue(); }); });
}

void TForm1::FormCreate(QObject*) {
    Randomize();
    // At the design size this is 8000 - 850 = 7150. It depends on the widths given in
    // CreateWallArea, so it has to come after the controls are made.
    MaxScroll = Image1->width() - Panel7->width();
    // When this throws, the steps below are skipped: no notes are shown, no list is filled and no
    // wall is drawn from tables that were not read.
    LoadAtStartUp();
    // A file that an interrupted save had made and the recovery kept aside is
    // the author's to judge: they hear of it before anything else.
    if (!CatalogueRecoveryNotes(Catalogue).isEmpty())
        HandleException(Exception(RecoveryNotesText(CatalogueRecoveryNotes(Catalogue))));
    // Follows the load, whose result it shows.
    FillFilmList();
    DrawPosterWall(5);
}

void TForm1::LoadAtStartUp() {
    // Declared outside the try block because the outcome is read after it; a busy catalogue never
    // gets that far.
    TWindowLoad load;
    try {
        load = LoadForWindow(Catalogue, CatalogueFolder);
    } catch (const ECatalogueBusy& busy) {
        // Nothing was read: no save may write the empty tables over the files.
        Catalogue.CatalogueLoadFailed = true;
        // Thrown, unlike the messages below, which go to HandleException directly so that start-up
        // continues after them.
        throw Exception(BusyAtStartUpMessage(busy));
    }
    // Kept in the form, because the reason for viewing only still matters after the load is over.
    ReadOnlyReason = load.ReadOnlyReason;
    // The files could not be opened for writing: that is said as any load's
    // failure is, and the catalogue is then shown for viewing.
    if (!load.Denied.isEmpty())
        HandleException(Exception(load.Denied));
    // Said once, so that the author knows why Сохранить will refuse.
    if (const QString overfull = OverfullAtOpeningMessage(CatalogueOverfullFiles(Catalogue));
        !overfull.isEmpty())
        HandleException(Exception(overfull));
}

void TForm1::FormResize(QObject*) {
    // The last column takes what is left after 120 for the first two: a grid 391 wide gives it
    // 271.
    StringGrid1->SetColWidth(2, StringGrid1->width() - 120);
    // The wall is drawn anew with the number of rows it already has, so resizing does not change
    // the chosen row count.
    DrawPosterWall(WallRows);
}

void TForm1::BitBtn2Click(QObject*) {
    // Without an about window the click does nothing.
    if (!About)
        return;
    // Films are numbered from 1 and NextFilm is the number after the last, so 501 means 500 films.
    // It is set at each click, before the window opens, so the count follows films added since.
    About->FilmCount = static_cast<uint16_t>(Catalogue.NextFilm - 1);
    About->ShowModal();
}
