// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/dragpick.h"
#include "mainwindow/filmfilter.h"
#include "mainwindow/filmsearch.h"
#include "mainwindow/posterdecoding.h"
#include "mainwindow/walllayout.h"
#include "store/catalogue.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/image.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TKeysForm;
class TLabel;
class TMemo;
class TOpenPictureDialog;
class TPanel;
class TScrollBar;
class TSpeedButton;
class TStringGrid;
class QTimer;

// The offer of the demo catalogue, true for yes; and the writing of the demo
// catalogue into a folder, giving the message of a failure (empty when done).
// Tests replace them as they do the save question; empty ones restore the
// message box and the catalogue tool.
using TDemoQuestion = std::function<bool(const QString& caption, const QString& text)>;
using TDemoWriter = std::function<QString(const QString& folder)>;
TDemoQuestion SetDemoQuestion(TDemoQuestion question);
TDemoWriter SetDemoWriter(TDemoWriter writer);

// The main window: the poster wall on the right, the film's details, the
// hidden editing panel and the covered film list in the left column.
class TForm1 : public TForm {
    Q_OBJECT
public:
    // The window shows and edits `catalogue` (its maker's, which outlives it),
    // loaded from and saved to catalogueFolder (the folder that holds
    // "base"); an empty folder is the working folder.
    explicit TForm1(TCatalogue& catalogue, const QString& catalogueFolder = QString());
    ~TForm1() override;

    // Where the catalogue is loaded from and saved to and the posters are read
    // and written.
    QString CatalogueFolder;
    // The catalogue in memory: what the window shows and its editor changes.
    TCatalogue& Catalogue;

    // The controls, by parent.
    TPanel* Panel7;
    TImage* Image1;
    TScrollBar* ScrollBar1;
    TPanel* Panel9;
    TPanel* Panel5;
    TImage* Image2;
    TLabel* Label10;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton8;
    TBitBtn* BitBtn2;
    TPanel* Panel2;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Edit3;
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit6;
    TLabel* Label7;
    TMemo* Memo2;
    TLabel* Label11;
    TPanel* Panel1;
    TPanel* Panel8;
    TLabel* Label8;
    TEdit* Edit8;
    TBitBtn* BitBtn1;
    TButton* Button4;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TLabel* Label9;
    TEdit* Edit7;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TPanel* Panel4;
    TStringGrid* StringGrid1;
    TGroupBox* GroupBox1;
    TMemo* Memo1;
    TMemo* Memo3;
    TOpenPictureDialog* OpenPictureDialog1;
    // The find box (Ctrl+F): a strip at the top of Panel4, hidden until asked for.
    TPanel* Panel10 = nullptr;
    TLabel* Label12 = nullptr;
    TEdit* Edit9 = nullptr;
    TLabel* Label13 = nullptr;
    // The wall's filter strip (Ctrl+Shift+F): at the top of Panel4 below the
    // find box, hidden until asked for. Kind, origin, decade, category, a word,
    // the count of films shown, the button that clears every criterion, and
    // the order of the films shown with its reverse.
    TPanel* Panel11 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TComboBox* ComboBox3 = nullptr;
    TComboBox* ComboBox4 = nullptr;
    TEdit* Edit10 = nullptr;
    TLabel* Label14 = nullptr;
    TButton* Button5 = nullptr;
    TComboBox* ComboBox5 = nullptr;
    TCheckBox* CheckBox5 = nullptr;

    // Wall state of the last drawing.
    uint16_t WallRows = 0;
    uint16_t CellHeight = 0;
    uint16_t CellWidth = 0;
    int32_t MaxScroll = 0;
    // The posters of the last drawing, in drawing order: the wall's parts for
    // assistive technology.
    std::vector<TWallPoster> DrawnPosters;
    // How the wall decodes its posters (the benchmark and the tests change it).
    TPosterDecoding PosterDecoding;
    // Drag state of the wall.
    TDragState Drag;
    // The criteria the filter strip holds, and those the wall was drawn for.
    TFilmFilter WallFilter;
    TFilmFilter AppliedFilter;
    // While a criterion is applied the wall shows ShownFilms, the films that
    // match in the strip's order, in place of the whole catalogue.
    bool WallFiltered = false;
    std::vector<uint16_t> ShownFilms;
    // The part of a wheel notch that a touchpad has sent so far.
    int WheelPending = 0;
    // Why the catalogue on show was loaded for viewing only (its files may not
    // be written); empty for one that can be saved. A save and a poster's
    // import are refused with it.
    QString ReadOnlyReason;
    // The film the details show, 0 for none.
    uint16_t ShownFilm = 0;
    // The place on the wall the keyboard is on (as a click numbers the
    // cells), while the wall has the focus.
    uint16_t WallFocusPlace = 0;

    // Start-up and window.
    void FormCreate(QObject* Sender);
    // The start-up load, under the window's lock.
    void LoadAtStartUp();
    void FormResize(QObject* Sender);

    // Poster wall.
    void DrawPosterWall(uint16_t rows);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);

    // Wall scrolling and picking.
    void Image1MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void Image1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ScrollBar1Change(QObject* Sender);
    // A click's pick of film n: the list's first and selected row, the film shown.
    void PickWallFilm(uint16_t n);
    // Assistive technology's press of a poster on view, by its film.
    void Image1PartPress(QObject* Sender, int Key);
    // The posters on view, each with its film's title and place, the picked
    // one marked.
    QList<TImagePart> WallPartsOnView() const;
    // The wheel over the wall or its bar: a column of posters a notch.
    void Image1MouseWheel(QObject* Sender, TShiftState Shift, QPoint Delta, bool& Handled);

    // Film list.
    void FillFilmList();
    void StringGrid1SelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);

    // Film details and magnet link.
    void ShowFilm(uint16_t n);
    void ClearFilmDetails();
    void DrawPosterPlaceholder();
    void Panel1Click(QObject* Sender);
    // The link a click on the magnet bar opens: the prefix and the bar's caption.
    QString MagnetLink() const;
    // The magnet bar's context menu: the same link onto the clipboard, for
    // desktops where no torrent client takes magnet links.
    void CopyMagnetLink();
    // The desktop could not open the link: says so and offers to copy it.
    void MagnetLinkNotOpened(const QString& link);

    // About window.
    void BitBtn2Click(QObject* Sender);

    // Keys: F1 the keys window; F6 the wall walked by keys; Ctrl+M opens the
    // shown film's magnet link, Ctrl+Shift+M copies it.
    void ShowKeysWindow();
    void FocusWall();
    void OpenMagnetLink();
    void Image1KeyDown(QObject* Sender, int& Key, TShiftState Shift);
    void Image1Enter(QObject* Sender);
    void Image1Exit(QObject* Sender);
    // The keyboard goes to place: the frame over its poster, the wall scrolled
    // to show it, and assistive technology told.
    void MoveWallFocus(uint16_t place);
    // The places a drawing holds: the films shown, as far as whole columns go.
    uint16_t WallPlaceCount() const;
    uint16_t FilmAtWallPlace(uint16_t place) const;

    // Another catalogue: Ctrl+O chooses its folder after the question asked at
    // closing (CloseQuery), and OpenCatalogue loads it as the start-up does and shows it
    // from the start. A folder that cannot be read is refused with a message
    // and the catalogue on show stays.
    void ChooseCatalogue();
    void OpenCatalogue(const QString& folder);
    // Runs once another catalogue is open, before anything of it is said.
    TNotifyEvent OnCatalogueOpened;
    // At a start in the user's own folder that holds no catalogue: where a
    // catalogue goes, and the demo catalogue offered; nothing written unasked.
    void WelcomeToEmptyCatalogue(const QString& folder);

    // Find box: Ctrl+F shows and hides it; typing, Return and F3 find films.
    void ToggleFindBox();
    void Edit9Change(QObject* Sender);
    void FindFilmStep(TFindStep step);
    // Shows film n as a pick in the list does, with its wall column in view.
    void ShowFoundFilm(uint16_t n);

    // Filter strip: Ctrl+Shift+F shows it and hides it, which clears it.
    void ToggleFilterStrip();
    // A criterion changed on the strip: the wall follows once the keys and
    // clicks waiting have been handled, in one drawing for all of them.
    void FilterChange(QObject* Sender);
    void Button5Click(QObject* Sender);
    // Draws the wall for WallFilter now, unless it was drawn for it already:
    // the films that match from the wall's start while a criterion is set, or
    // the whole wall at the place it had before the first criterion.
    void ApplyWallFilter();
    // The film list was refilled: the strip offers the catalogue's decades and
    // categories anew, and a filtered wall is drawn again for the films that
    // now match, where it is.
    void FilmListRefilled();

private:
    // The control tree, one parent panel at a time.
    void CreateControls();
    void CreateWallArea();
    void CreatePreviewPanel();
    void CreateFieldsPanel();
    void CreateMagnetBar();
    void CreateEditorPanel();
    void CreateFlagBoxes();
    void CreateListAndDescription();
    void CreatePictureDialog();
    void CreateFindControls();
    void WireEvents();
    void WireAccessibility();
    void WireKeys();
    void LeaveWall();
    // After a drawing the frame follows the new cells.
    void PlaceWallFocusFrame();
    void HideFindBox();
    void ShowFindResult(bool found);
    void CreateFilterControls();
    void FillFilterChoices();
    void ReadFilterStrip();
    void ClearFilterStrip();
    void HideFilterStrip();
    void ShowShownCount();
    // The strip's controls carry the count in their descriptions: a screen
    // reader says the change where the focus is.
    void AnnounceShownCount();
    void ShowFilteredWall(bool fromStart);
    void ShowWholeWall();
    // The layout and the posters of a drawing: the whole catalogue's, or the
    // shown films' while the wall is filtered.
    TWallLayout WallLayoutFor(uint16_t rows) const;
    std::vector<TWallPoster> WallPostersFor(const TWallLayout& layout) const;
    void ResetBrowsing();

    // Where the focus was when the find box was shown, to give it back.
    QPointer<QWidget> FocusBeforeFind;
    QPointer<QWidget> FocusBeforeFilter;
    QPointer<QWidget> FocusBeforeWall;
    std::unique_ptr<TKeysForm> KeysWindow;
    // Where the whole wall was when the first criterion was set: its picture's
    // Left, the drag's offset and the scroll bar's position.
    struct TWallPlace {
        int32_t ImageLeft = 0;
        int32_t ScrollOffset = 0;
        int32_t BarPosition = 0;
    };
    TWallPlace PlaceBeforeFilter;
    void RestoreWallPlace(const TWallPlace& place);
    // Runs ApplyWallFilter once the events waiting are handled.
    QTimer* FilterTimer = nullptr;
    // A refilled list changed the films shown and the wall is not drawn for
    // them yet.
    bool FilterRefillPending = false;
};

// The main window; main creates it first, then the About window.
extern TForm1* Form1;
