// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/tables.h"
#include "tests/support/referencepicture.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

namespace {

using FilmDetails = FormTest;

// Checks what the left column of the window shows for a film number and what a click on the magnet
// bar does with the hash shown there. The tests fill the catalogue through PutFilm, write posters,
// open the form and call ShowFilm, then read the boxes, the preview's pixels and the bar's
// caption. Message boxes, opened links and questions are collected in Boxes, Uris and Questions
// instead of reaching the desktop. The state left by the previous film matters in several tests,
// so the order of the ShowFilm calls is part of what they check.
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kBlue = 0xFF0000FF;

// The placeholder covers the 180 by 250 preview with a blue frame one pixel wide: (0, 0) and (179,
// 249) lie on it, while (1, 1) and (178, 248) are already silver.
void ExpectPlaceholder(const TForm1& form) {
    EXPECT_EQ(PixelAt(form.Image2, 0, 0), kBlue);
    EXPECT_EQ(PixelAt(form.Image2, 179, 249), kBlue);
    EXPECT_EQ(PixelAt(form.Image2, 179, 100), kBlue);
    EXPECT_EQ(PixelAt(form.Image2, 1, 1), kSilver);
    EXPECT_EQ(PixelAt(form.Image2, 178, 248), kSilver);
}

// The second cast entry is left empty on purpose: it must keep its place, so that the third name
// does not move up a line.
FilmSpec FullFilm() {
    return {.Title = "Тихая пристань",
            .Poster = "tiha",
            .Hash = "0123456789abcdef0123456789abcdef01234567",
            .Cast = {"Анна Соколова", "", "Мария Зуева", "Олег Руднев"},
            .Description = {"Молодой учитель", "приезжает в посёлок."},
            .Category = "Драма",
            .Year = "1968",
            .Duration = "01:24:00",
            .Premiere = "3 июня 1968",
            .Director = "Пётр Ковалёв"};
}

TEST_F(FilmDetails, FullFilmFillsEveryControl) {
    // A different film in slot 1 makes sure that the number passed to ShowFilm picks the record.
    PutFilm(1, {.Title = "Другой", .Hash = "ff"});
    PutFilm(2, FullFilm());
    WritePoster("tiha", 180, 250, qRgb(200, 40, 40));
    const auto form = OpenForm();
    form->ShowFilm(2);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(BoxesShow(*form, FullFilm()));
    EXPECT_EQ(form->Panel1->Caption(), FullFilm().Hash);
    EXPECT_TRUE(NearColour(PixelAt(form->Image2, 90, 125), qRgb(200, 40, 40)));
    // The last pixel is the poster's colour as well, so a poster covers the place where the
    // placeholder has its blue frame.
    EXPECT_TRUE(NearColour(PixelAt(form->Image2, 179, 249), qRgb(200, 40, 40)));
    // The check boxes are not touched by showing a film.
    EXPECT_TRUE(form->CheckBox1->isChecked());
}

// The left column with a film shown: the texts in their boxes, the cast, the
// description in its own font, the hash on the magnet bar and the preview.
TEST_F(FilmDetails, LooksAsDesigned) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference picture is drawn with Debian's fonts";
#endif
    PutFilm(1, FullFilm());
    WritePoster("tiha", 180, 250, qRgb(200, 40, 40));
    const auto form = OpenForm(false);
    form->ShowFilm(1);
    EXPECT_TRUE(MatchesReferencePicture(form->Panel9->grab().toImage(), "filmdetails"));
}

TEST_F(FilmDetails, DescriptionStopsAtTheFirstZeroOrAfter32Lines) {
    FilmSpec film{.Title = "Длинный"};
    // Exactly 32 lines fill the row to its end, so no zero follows them and the reading has to
    // stop by count.
    for (int i = 1; i <= 32; ++i)
        film.Description << QString("Строка %1").arg(i);
    PutFilm(1, film);
    PutFilm(2, {.Title = "Без описания"}); // a row whose first number is 0
    PutFilm(3, {.Title = "Без строки", .Description = {"x"}});
    Films[3].DescriptionRow = 0;
    PutFilm(4, {.Title = "Повреждённый", .Description = {"y"}});
    // A row number past the end of the table must give an empty description instead of a read
    // outside it.
    Films[4].DescriptionRow = MaxDescriptionRows + 5;
    PutFilm(5, {.Title = "Битая строка", .Description = {"a", "b"}});
    const auto form = OpenForm();
    // A line number outside the table, unlike a zero, does not end the description: it shows as an
    // empty line and "b" still follows it.
    DescriptionRows[Films[5].DescriptionRow].Lines[0] = MaxDescriptionLines + 1;

    form->ShowFilm(1);
    ASSERT_EQ(form->Memo1->LineCount(), 32);
    EXPECT_EQ(form->Memo1->Line(31), "Строка 32");
    // The view is back at the first line after the lines were appended.
    EXPECT_EQ(form->Memo1->verticalScrollBar()->value(), 0);
    form->ShowFilm(2);
    EXPECT_EQ(form->Memo1->LineCount(), 0);
    form->ShowFilm(3);
    EXPECT_EQ(form->Memo1->LineCount(), 0);
    form->ShowFilm(4);
    EXPECT_EQ(form->Memo1->LineCount(), 0);
    form->ShowFilm(5);
    EXPECT_EQ(form->Memo1->Lines(), (QStringList{"", "b"}));
}

TEST_F(FilmDetails, FirstFreeSlotShowsAnEmptyFilm) {
    PutFilm(1, {.Title = "Первый", .Hash = "abc", .Cast = {"Актёр"}});
    const auto form = OpenForm();
    form->ShowFilm(1);
    // One film is stored, so slot 2 is the first free one. It is shown as a film with empty
    // fields: the cast box still gets its four lines, and the bar's caption is cleared.
    form->ShowFilm(2); // NextFilm
    EXPECT_TRUE(BoxesShow(*form, {.Cast = {"", "", "", ""}}));
    EXPECT_EQ(form->Panel1->Caption(), "");
    ExpectPlaceholder(*form);
}

TEST_F(FilmDetails, SlotAfterTheFirstFreeClearsTheDetailsButKeepsTheBar) {
    PutFilm(1, {.Title = "Первый", .Hash = "abc", .Cast = {"Актёр"}, .Description = {"d"}});
    const auto form = OpenForm();
    form->ShowFilm(1);
    form->ShowFilm(3); // NextFilm + 1
    // Here the cast box has no lines at all, in contrast to the four empty ones of the first free
    // slot.
    EXPECT_TRUE(BoxesShow(*form, {}));
    EXPECT_EQ(form->Panel1->Caption(), "abc");
    ExpectPlaceholder(*form);
    // The click takes its hash from the caption, so the bar still hands over the link of film 1
    // although the boxes are empty.
    form->Panel1->OnClick(form->Panel1);
    EXPECT_EQ(Uris, QStringList{"magnet:?xt=urn:btih:abc"});
}

TEST_F(FilmDetails, NumbersBeyondTheTableShowAnEmptySlot) {
    // Every slot is taken, which puts NextFilm one past the table, at MaxFilms + 1.
    for (int k = 1; k <= MaxFilms; ++k)
        PutFilm(k, {.Title = "Фильм", .Hash = "h"});
    const auto form = OpenForm(false);
    form->ShowFilm(1);
    form->ShowFilm(MaxFilms + 2); // NextFilm + 1
    EXPECT_EQ(form->Panel1->Caption(), "h");
    // Unlike the number just before, this one clears the caption and gives four cast lines, the
    // way the first free slot does.
    form->ShowFilm(40000);
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(form->Panel1->Caption(), "");
    EXPECT_EQ(form->Memo2->LineCount(), 4);
    ExpectPlaceholder(*form);
}

TEST_F(FilmDetails, MissingPosterFileShowsTheNameAndThePlaceholder) {
    PutFilm(1, {.Title = "Без файла", .Poster = "nofile"});
    const auto form = OpenForm();
    form->ShowFilm(1);
    // A poster file that is not there is no error: the placeholder appears without a message,
    // whereas a file that cannot be decoded is reported.
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(form->Edit8->Text(), "nofile");
    ExpectPlaceholder(*form);
}

TEST_F(FilmDetails, PosterOfAnotherSizeIsStretchedToThePreview) {
    PutFilm(1, {.Title = "Маленький", .Poster = "small"});
    // The colours meet at x = 50 of 100, which the stretch to 180 pixels moves to x = 90. The
    // points read at 80 and 100 lie ten pixels to either side of it, and y = 240 exists only if
    // the height was stretched too.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 230));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            image.setPixel(x, y, qRgb(230, 230, 0));
    WritePosterImage("small", image);
    const auto form = OpenForm();
    form->ShowFilm(1);
    // The left half of the picture fills the left half of the preview.
    EXPECT_TRUE(NearColour(PixelAt(form->Image2, 80, 240), qRgb(0, 0, 230)));
    EXPECT_TRUE(NearColour(PixelAt(form->Image2, 100, 10), qRgb(230, 230, 0)));
}

TEST_F(FilmDetails, UndecodablePosterIsShownAsAnErrorAndTheFieldsStay) {
    PutFilm(1, {.Title = "Хороший", .Poster = "good"});
    PutFilm(2, {.Title = "Плохой", .Poster = "bad"});
    WritePoster("good", 180, 250, qRgb(0, 180, 0));
    Folder.WriteFile("base/posters/bad.jpg", QByteArray("\xFF\xD8\xFF", 3));
    const auto form = OpenForm();
    form->ShowFilm(1);
    Boxes.clear(); // the wall met the bad poster too
    // The failed decoding reaches Boxes as one message. The text fields are those of film 2 by
    // then, while the preview still holds the picture of film 1.
    RunHandler([&] { form->ShowFilm(2); });
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("JPEG error #")) << Boxes[0].toStdString();
    EXPECT_EQ(form->Edit1->Text(), "Плохой");
    EXPECT_EQ(form->Edit8->Text(), "bad");
    // The preview keeps the previous poster.
    EXPECT_TRUE(NearColour(PixelAt(form->Image2, 90, 125), qRgb(0, 180, 0)));
}

TEST_F(FilmDetails, MagnetBarHandsItsCaptionToTheDesktop) {
    PutFilm(1, {.Title = "Без хэша"});
    const auto form = OpenForm();
    // No film has been shown yet, so the caption is the bar's initial "magnet" and becomes the end
    // of the link. Film 1 has no hash, and the second click therefore gives a link that ends at
    // the colon.
    form->Panel1->OnClick(form->Panel1);
    form->ShowFilm(1);
    form->Panel1->OnClick(form->Panel1);
    EXPECT_EQ(Uris, (QStringList{"magnet:?xt=urn:btih:magnet", "magnet:?xt=urn:btih:"}));
}

} // namespace

namespace {

TEST_F(FilmDetails, MagnetBarMenuCopiesTheSameLink) {
    PutFilm(1, {.Title = "С хэшем", .Hash = "0123456789abcdef0123456789abcdef01234567"});
    const auto form = OpenForm();
    form->ShowFilm(1);
    auto* copy = form->Panel1->findChild<QAction*>("CopyMagnetLink");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Копировать magnet-ссылку");
    EXPECT_EQ(form->Panel1->contextMenuPolicy(), Qt::ActionsContextMenu);
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");
    // Copying must not open the link as a click on the bar would.
    EXPECT_TRUE(Uris.isEmpty());
}

} // namespace

namespace {

// The desktop has no program for magnet links: the window says so, naming the
// link, and copies it when the user says yes.
class LinkNotOpened : public FormTest {
protected:
    LinkNotOpened() {
        UrisFail = true;
        // The asker captures this fixture, so it must not stay installed longer than the fixture
        // lives; the destructor puts the previous one back.
        previous_ = SetQuestionAsker([this](const QString&, const QString& text) {
            Questions << text;
            return Answer;
        });
    }
    ~LinkNotOpened() override { SetQuestionAsker(previous_); }

    QStringList Questions;
    // Read when the question is asked, so a test can change it between two clicks.
    bool Answer = false;

private:
    TQuestionAsker previous_;
};

TEST_F(LinkNotOpened, SaysSoAndCopiesTheLinkOnYes) {
    const QString link = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    // The prefix "magnet:?xt=urn:btih:" is 20 characters long, so what remains is the 40-digit
    // hash.
    PutFilm(1, {.Title = "С хэшем", .Hash = link.mid(20)});
    const auto form = OpenForm();
    form->ShowFilm(1);
    for (const bool yes : {false, true}) {
        // The clipboard is set anew in each round, so that a "no" is seen to leave it alone and a
        // "yes" to replace it.
        QGuiApplication::clipboard()->setText("прежнее");
        Questions.clear();
        Answer = yes;
        form->Panel1->OnClick(form->Panel1);
        ASSERT_EQ(Questions.size(), 1);
        EXPECT_TRUE(Questions[0].startsWith("Не удалось открыть magnet-ссылку"))
            << Questions[0].toStdString();
        EXPECT_TRUE(Questions[0].contains(link));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), yes ? link : "прежнее");
    }
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(LinkNotOpened, LinkTakenAsksNothing) {
    UrisFail = false;
    const auto form = OpenForm();
    form->Panel1->OnClick(form->Panel1);
    EXPECT_EQ(Uris.size(), 1);
    EXPECT_TRUE(Questions.isEmpty());
}

// A window gone before the desktop answers hears nothing of it.
TEST_F(LinkNotOpened, AnswerAfterTheWindowIsGoneIsDropped) {
    TUriFailure later;
    const TUriOpener previous =
        SetUriOpener([&later](const QString&, const TUriFailure& failed) { later = failed; });
    {
        const auto form = OpenForm();
        form->Panel1->OnClick(form->Panel1);
    }
    // The opener refers to the local variable later, so it has to be replaced before this test
    // returns.
    SetUriOpener(previous);
    ASSERT_TRUE(later);
    later();
    EXPECT_TRUE(Questions.isEmpty());
}

} // namespace
