// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/tables.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/combobox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/groupbox.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/graphics/bitmap.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

constexpr QRgb kBlack = 0xFF000000;

QRgb Colour(int k) {
    return qRgb((k * 53) % 200 + 40, (k * 97) % 200 + 40, (k * 31) % 200 + 40);
}

// 40 films in 5 rows on the design panel (cells of 125 x 167). Film k is of the
// fifties, sixties, seventies or eighties by k mod 4, a cartoon when k is a
// multiple of 3, Soviet up to film 30; the odd ones are comedies and all of
// them dramas. Film 40 has no year, film 14 no poster; film 17 is Ryazanov's.
// The seventies' films that are no cartoons: 2, 10, 14, 22, 26, 34 and 38.
class WallFilter : public FormTest {
protected:
    const std::vector<uint16_t> kSeventiesFilms = {2, 10, 14, 22, 26, 34, 38};
    // A film whose poster file is not a JPEG; none when 0.
    uint16_t BrokenPoster = 0;

    std::unique_ptr<TForm1> OpenCatalogue() {
        for (int k = 1; k <= 40; ++k) {
            FilmSpec film{.Title = QString("Фильм %1").arg(k),
                          .Poster = k == 14 ? QString() : QString("p%1").arg(k),
                          .Category = k % 2 ? QStringLiteral("Комедия, драма") : "Драма",
                          .Year = k == 40 ? QString() : QString::number(1950 + k % 4 * 10 + k % 10),
                          .Director = k == 17 ? QStringLiteral("Эльдар Рязанов") : QString()};
            if (k == 26)
                film.Cast = {QStringLiteral("Ия Рязанова")};
            PutFilm(k, film);
            Films[k].IsCartoon = k % 3 == 0;
            Films[k].IsFilm = k % 3 != 0;
            Films[k].IsSoviet = k <= 30;
            Films[k].IsRussian = k > 30;
            WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
            if (k == BrokenPoster)
                Folder.WriteFile(QString("base/posters/p%1.jpg").arg(k), "BM not a JPEG");
        }
        auto form = OpenForm();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    static void ToggleStrip(TForm1& form) {
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // The seventies' films: the decade and the kind chosen as a user does.
    static void ChooseSeventiesFilms(TForm1& form) {
        form.ComboBox3->setCurrentIndex(form.ComboBox3->findText("1970-е"));
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText("Фильмы"));
    }
    // Lets the events waiting run, the strip's deferred drawing among them.
    static void Settle() { QTest::qWait(10); }
    // The middle of the poster of place p in 5 rows.
    static QRgb PlaceMiddle(const TForm1& form, int place, int rows = 5, int width = 125,
                            int height = 167) {
        const int column = (place - 1) / rows, row = (place - 1) % rows;
        return PixelAt(form.Image1, column * width + width / 2 + 2, row * height + height / 2 + 2);
    }
    static QImage Wall(const TForm1& form) { return form.Image1->Picture()->Image().copy(); }
    static void Click(TForm1& form, int imageX, int imageY) {
        const QPoint at(imageX, imageY);
        QTest::mousePress(form.Image1, Qt::LeftButton, {}, at);
        QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, at);
    }
    static void ClickPlace(TForm1& form, int place) {
        Click(form, (place - 1) / 5 * 125 + 60, (place - 1) % 5 * 167 + 80);
    }
    // Key presses for every character; QTest's own typing knows only ASCII.
    static void Type(QWidget* target, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    static QStringList Items(const TComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(WallFilter, CtrlShiftFShowsTheStripBelowTheFindBoxAndHidesNothing) {
    const auto form = OpenCatalogue();
    const QImage wall = Wall(*form);
    const QRect description = form->GroupBox1->geometry();
    ASSERT_TRUE(form->Panel11->isHidden());
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    const QRect find = form->Panel10->geometry();

    ToggleStrip(*form);

    ASSERT_TRUE(form->Panel11->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->Edit10);
    const QRect strip = form->Panel11->geometry();
    EXPECT_EQ(strip.top(), find.bottom() + 1);
    EXPECT_EQ(strip.width(), find.width());
    EXPECT_EQ(form->GroupBox1->geometry().top(), strip.bottom() + 1);
    EXPECT_EQ(form->StringGrid1->geometry().top(), strip.bottom() + 1);
    EXPECT_EQ(form->GroupBox1->geometry().bottom(), description.bottom());
    for (QWidget* control : form->Panel11->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_TRUE(QRect(QPoint(), strip.size()).contains(control->geometry()))
            << control->objectName().toStdString();
    }
    for (QWidget* panel : {static_cast<QWidget*>(form->Panel5), static_cast<QWidget*>(form->Panel2),
                           static_cast<QWidget*>(form->Panel1), static_cast<QWidget*>(form->Panel7),
                           static_cast<QWidget*>(form->Panel10)})
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    // The choices of this catalogue, in Russian; nothing chosen yet.
    EXPECT_EQ(Items(form->ComboBox1), QStringList({"Все виды", "Фильмы", "Мультфильмы"}));
    EXPECT_EQ(Items(form->ComboBox2), QStringList({"Все страны", "Советские", "Российские"}));
    EXPECT_EQ(Items(form->ComboBox3),
              QStringList({"Все годы", "1950-е", "1960-е", "1970-е", "1980-е", "без года"}));
    EXPECT_EQ(Items(form->ComboBox4), QStringList({"Все категории", "драма (40)", "Комедия (20)"}));
    EXPECT_EQ(form->Label14->Caption(), "40 из 40");
    EXPECT_EQ(form->Button5->Caption(), "Сбросить");
    // Showing the strip draws nothing.
    Settle();
    EXPECT_EQ(Wall(*form), wall);
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(WallFilter, ADecadeAndAKindShowTheMatchingFilmsInOrderFromTheWallsStart) {
    const auto form = OpenCatalogue();
    ToggleStrip(*form);
    form->ScrollBar1->SetPosition(200);
    const QImage whole = Wall(*form);

    ChooseSeventiesFilms(*form);
    // The wall follows once the events waiting are handled.
    EXPECT_EQ(Wall(*form), whole);
    Settle();

    EXPECT_EQ(form->Label14->Caption(), "7 из 40");
    for (int place = 1; place <= 7; ++place) {
        const uint16_t film = kSeventiesFilms[place - 1];
        // A film without a poster keeps its place as a black cell.
        const QRgb expected = film == 14 ? kBlack : Colour(film);
        EXPECT_TRUE(NearColour(PlaceMiddle(*form, place), expected)) << "place " << place;
    }
    EXPECT_EQ(PlaceMiddle(*form, 8), kBlack);
    EXPECT_EQ(PlaceMiddle(*form, 11), kBlack);
    // The wall's arithmetic over 7 films, from its start.
    EXPECT_EQ(form->ScrollBar1->Max(), (8 / 5 + 1) * 125);
    EXPECT_EQ(form->MaxScroll, 250 - 850);
    EXPECT_EQ(form->Image1->Left(), 0);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
    EXPECT_EQ(form->Drag.ScrollOffset, 0);

    // Another row count lays out the same films.
    form->SpeedButton8->click();
    EXPECT_EQ(form->CellWidth, 62);
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 7, 10, 62, 83), Colour(38)));
    EXPECT_EQ(PlaceMiddle(*form, 8, 10, 62, 83), kBlack);
    EXPECT_EQ(form->ScrollBar1->Max(), (8 / 10 + 1) * 62);
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(WallFilter, AClickPicksTheShownFilmAndTheFindBoxSearchesTheShownFilms) {
    const auto form = OpenCatalogue();
    ToggleStrip(*form);
    ChooseSeventiesFilms(*form);
    Settle();

    ClickPlace(*form, 4);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 22");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 22);
    EXPECT_EQ(form->StringGrid1->TopRow(), 22);
    ClickPlace(*form, 3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 14");
    // After the last shown film no film is under the pointer.
    ClickPlace(*form, 9);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 14");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 14);

    // From film 14 on, "фильм 3" is first in film 30, a cartoon the wall hides.
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    Type(form->Edit9, QStringLiteral("фильм 3"));
    EXPECT_EQ(form->Edit1->Text(), "Фильм 34");
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 38");
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 34");
    EXPECT_TRUE(Boxes.isEmpty());
}

// The seventies' films by year (1970, 1972, 1972, 1974, 1974, 1976, 1978),
// films of one year by their numbers; reversed, the latest first. Clicks, the
// find box, F3 and the parts assistive technology reads follow the order.
TEST_F(WallFilter, AnOrderShowsTheFilmsInItAndEveryPickFollowsIt) {
    const auto form = OpenCatalogue();
    ToggleStrip(*form);
    EXPECT_EQ(Items(form->ComboBox5),
              QStringList({"как в каталоге", "по году", "по названию", "по длительности"}));
    EXPECT_EQ(form->CheckBox5->Caption(), "по убыванию");
    ChooseSeventiesFilms(*form);
    form->ComboBox5->setCurrentIndex(form->ComboBox5->findText("по году"));
    Settle();

    const std::vector<uint16_t> byYear = {10, 2, 22, 14, 34, 26, 38};
    EXPECT_EQ(form->ShownFilms, byYear);
    EXPECT_EQ(form->Label14->Caption(), "7 из 40");
    for (int place = 1; place <= 7; ++place) {
        const uint16_t film = byYear[place - 1];
        const QRgb expected = film == 14 ? kBlack : Colour(film);
        EXPECT_TRUE(NearColour(PlaceMiddle(*form, place), expected)) << "place " << place;
    }
    ClickPlace(*form, 1);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 10");
    ClickPlace(*form, 4);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 14");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 14);

    form->CheckBox5->click();
    Settle();
    const std::vector<uint16_t> latestFirst = {38, 26, 14, 34, 2, 22, 10};
    ASSERT_EQ(form->ShownFilms, latestFirst);
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 1), Colour(38)));
    ClickPlace(*form, 2);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 26");
    const QList<TImagePart> parts = form->WallPartsOnView();
    ASSERT_EQ(parts.size(), 6); // film 14 has no poster
    EXPECT_EQ(parts[0].Key, 38);
    EXPECT_EQ(parts[0].Description, "Фильм 38: столбец 1, ряд 1");
    EXPECT_EQ(parts[3].Key, 2);
    EXPECT_EQ(parts[3].Description, "Фильм 2: столбец 1, ряд 5");
    EXPECT_TRUE(parts[1].Selected);
    form->Image1PartPress(form->Image1, parts[4].Key);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 22");

    // From film 22 on the wall: 10, then around to 38, 26, ...; "фильм 2" is
    // in 26, 2 and 22.
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    Type(form->Edit9, QStringLiteral("фильм 2"));
    EXPECT_EQ(form->Edit1->Text(), "Фильм 22");
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 26");
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 2");
    QTest::keyClick(form->Edit9, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 26");

    // Clearing the strip takes the order away too.
    form->Button5->click();
    Settle();
    EXPECT_EQ(form->ComboBox5->currentText(), "как в каталоге");
    EXPECT_FALSE(form->CheckBox5->Checked());
    EXPECT_FALSE(form->WallFiltered);
    EXPECT_TRUE(Boxes.isEmpty());
}

// The catalogue's order with nothing else chosen is no criterion: the whole
// wall as it was; reversed, the last film first over the whole catalogue.
TEST_F(WallFilter, TheCataloguesOrderReversedIsTheOnlyOrderOfTheWholeCatalogue) {
    const auto form = OpenCatalogue();
    const QImage whole = Wall(*form);
    ToggleStrip(*form);
    form->ComboBox5->setCurrentIndex(form->ComboBox5->findText("по году"));
    Settle();
    ASSERT_TRUE(form->WallFiltered);
    form->ComboBox5->setCurrentIndex(0);
    Settle();
    EXPECT_FALSE(form->WallFiltered);
    EXPECT_EQ(Wall(*form), whole);

    form->CheckBox5->click();
    Settle();
    EXPECT_EQ(form->Label14->Caption(), "40 из 40");
    ASSERT_EQ(form->ShownFilms.size(), 40u);
    EXPECT_EQ(form->ShownFilms.front(), 40);
    EXPECT_EQ(form->ShownFilms.back(), 1);
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 2), Colour(39)));
    ClickPlace(*form, 2);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 39");
    EXPECT_TRUE(Boxes.isEmpty());
}

// Keys typed while nothing else runs each start the drawing anew: one drawing
// serves them all. Film 26's poster is broken, so every drawing that reaches
// it shows a box (the whole wall ends before it, at film 14).
TEST_F(WallFilter, TypedKeysWaitingForTheWallAreServedByOneDrawing) {
    BrokenPoster = 26;
    const auto form = OpenCatalogue();
    ToggleStrip(*form);

    Type(form->Edit10, QStringLiteral("рязанов"));
    EXPECT_TRUE(Boxes.isEmpty());
    Settle();

    EXPECT_EQ(Boxes, QStringList({"JPEG error #53."}));
    EXPECT_EQ(form->Label14->Caption(), "2 из 40");
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 1), Colour(17)));
    EXPECT_EQ(PlaceMiddle(*form, 2), kBlack);
    // A key handled on its own is drawn on its own: the wall follows the typing.
    Type(form->Edit10, QStringLiteral("а"));
    Settle();
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_EQ(form->Label14->Caption(), "1 из 40");
    EXPECT_EQ(PlaceMiddle(*form, 1), kBlack);
    Type(form->Edit10, QStringLiteral(" нет"));
    Settle();
    EXPECT_EQ(form->Label14->Caption(), "0 из 40");
    EXPECT_EQ(Boxes.size(), 2);
}

// The place before the first criterion: bar, picture and drag offset apart
// (a release 3 pixels from its press moves the wall but not the bar).
TEST_F(WallFilter, ClearingGivesBackTheWholeWallPixelForPixelWhereItWas) {
    const auto form = OpenCatalogue();
    form->ScrollBar1->SetPosition(200);
    QTest::mousePress(form->Image1, Qt::LeftButton, {}, QPoint(600, 300));
    QTest::mouseRelease(form->Image1, Qt::LeftButton, {}, QPoint(597, 300));
    ASSERT_EQ(form->Image1->Left(), -203);
    ASSERT_EQ(form->ScrollBar1->Position(), 200);
    const QImage whole = Wall(*form);
    const int32_t maxScroll = form->MaxScroll;
    const int max = form->ScrollBar1->Max(), page = form->ScrollBar1->PageSize();
    ToggleStrip(*form);

    const struct {
        const char* How;
        std::function<void(TForm1&)> Clear;
    } ways[] = {
        {"the clear button", [](TForm1& f) { f.Button5->click(); }},
        {"every criterion back to all",
         [](TForm1& f) {
             f.ComboBox1->setCurrentIndex(0);
             f.ComboBox3->setCurrentIndex(0);
         }},
        {"the strip hidden", [](TForm1& f) { ToggleStrip(f); }},
    };
    for (const auto& way : ways) {
        ChooseSeventiesFilms(*form);
        Settle();
        ASSERT_EQ(form->Image1->Left(), 0) << way.How;
        ASSERT_NE(Wall(*form), whole) << way.How;

        way.Clear(*form);
        Settle();

        EXPECT_EQ(Wall(*form), whole) << way.How;
        EXPECT_EQ(form->Image1->Left(), -203) << way.How;
        EXPECT_EQ(form->Drag.ScrollOffset, 203) << way.How;
        EXPECT_EQ(form->ScrollBar1->Position(), 200) << way.How;
        EXPECT_EQ(form->ScrollBar1->Max(), max) << way.How;
        EXPECT_EQ(form->ScrollBar1->PageSize(), page) << way.How;
        EXPECT_EQ(form->MaxScroll, maxScroll) << way.How;
        EXPECT_EQ(form->Label14->Caption(), "40 из 40") << way.How;
    }
    EXPECT_TRUE(form->Panel11->isHidden());
    EXPECT_TRUE(Boxes.isEmpty());
}

// A store refills the list: the filtered wall is drawn again for the films that
// match now, where it is, and the strip offers the new category; with no
// criterion set a refill draws nothing, as before.
TEST_F(WallFilter, ARefilledListRecomputesTheShownFilms) {
    const auto form = OpenCatalogue();
    const QImage whole = Wall(*form);
    AssignString(Films[3].PosterName, QStringLiteral("p4"));
    form->FillFilmList();
    Settle();
    EXPECT_EQ(Wall(*form), whole);

    ToggleStrip(*form);
    ChooseSeventiesFilms(*form);
    Settle();
    Films[6].IsCartoon = 0; // a seventies' film now, before film 10
    Films[6].IsFilm = 1;
    Films[10].IsCartoon = 1;
    Films[10].IsFilm = 0;
    AssignString(Films[2].Category, QStringLiteral("Мюзикл"));
    form->FillFilmList();
    // Drawn once the handler that refilled the list is done.
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 2), Colour(10)));
    Settle();

    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 1), Colour(2)));
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 2), Colour(6)));
    EXPECT_EQ(PlaceMiddle(*form, 3), kBlack); // film 14
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 4), Colour(22)));
    EXPECT_EQ(form->Label14->Caption(), "7 из 40");
    EXPECT_EQ(Items(form->ComboBox4),
              QStringList({"Все категории", "драма (39)", "Комедия (20)", "Мюзикл (1)"}));
    EXPECT_EQ(form->ComboBox3->currentText(), "1970-е");
    EXPECT_TRUE(Boxes.isEmpty());
}

// A delete moves the films after it up a slot: the filtered wall shows the
// films that match by their new numbers, drawn by the delete itself.
TEST_F(WallFilter, ADeleteOnTheFilteredWallShowsTheFilmsByTheirNewNumbers) {
    const TQuestionAsker previous =
        SetQuestionAsker([](const QString&, const QString&) { return true; });
    const auto form = OpenCatalogue();
    ToggleStrip(*form);
    ChooseSeventiesFilms(*form);
    Settle();
    ClickPlace(*form, 2);
    ASSERT_EQ(form->Edit1->Text(), "Фильм 10");

    EditorOf(*form).DeleteShownFilm();

    EXPECT_EQ(form->Label14->Caption(), "6 из 39");
    EXPECT_EQ(form->ShownFilms, (std::vector<uint16_t>{2, 13, 21, 25, 33, 37}));
    EXPECT_EQ(PlaceMiddle(*form, 2), kBlack); // film 14 before, without a poster
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 3), Colour(22)));
    EXPECT_EQ(PlaceMiddle(*form, 7), kBlack);
    ClickPlace(*form, 3);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 22");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 21);
    Settle();
    EXPECT_TRUE(NearColour(PlaceMiddle(*form, 3), Colour(22)));
    EXPECT_TRUE(Boxes.isEmpty());
    SetQuestionAsker(previous);
}

} // namespace
