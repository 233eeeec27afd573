// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"

#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/filmprinter.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

namespace {

constexpr QRgb kBlack = 0xFF000000;

QRgb Colour(int k) {
    return qRgb((k * 53) % 200 + 40, (k * 97) % 200 + 40, (k * 31) % 200 + 40);
}

// The middle of the poster of slot k in 5 rows on the design panel.
QRgb SlotMiddle(const TForm1& form, int k) {
    return PixelAt(form.Image1, (k - 1) / 5 * 125 + 64, (k - 1) % 5 * 167 + 85);
}

// Three films with posters of their own colours and descriptions; the
// question before a delete is answered with Answer and recorded.
class DeleteFilmButton : public FormTest {
protected:
    DeleteFilmButton() {
        previous_ = SetQuestionAsker([this](const QString& caption, const QString& text) {
            Questions << caption + ": " + text;
            return Answer;
        });
        const char* titles[] = {"Первый", "Второй", "Третий"};
        for (int k = 1; k <= 3; ++k) {
            PutFilm(k, {.Title = titles[k - 1],
                        .Poster = QString("p%1").arg(k),
                        .Hash = QString(40, QChar('0' + k)),
                        .Description = {QString("Описание %1").arg(k)}});
            WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
        }
    }
    ~DeleteFilmButton() override { SetQuestionAsker(previous_); }

    // A pick of film n, as a click on its poster makes it.
    static void Pick(TForm1& form, int n) {
        SelectRow(form, n);
        form.ShowFilm(uint16_t(n));
    }

    static QStringList ListRow(const TForm1& form, int row) {
        return {form.StringGrid1->Cells(0, row), form.StringGrid1->Cells(1, row),
                form.StringGrid1->Cells(2, row)};
    }

    bool Answer = false;
    QStringList Questions;

private:
    TQuestionAsker previous_;
};

TEST_F(DeleteFilmButton, YesDeletesTheFilmAndShowsTheOneNowInItsPlace) {
    const auto form = OpenForm();
    const TFilmFields third = ReadFilm(3);
    Pick(*form, 2);
    Answer = true;
    form->Button2->click();

    EXPECT_EQ(Questions, QStringList{ApplicationTitle() + ": Удалить фильм «Второй»?"});
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(NextFilm, 3);
    EXPECT_EQ(ReadFilm(2), third);
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
    // The list, the wall and the details show the catalogue as it now is.
    EXPECT_EQ(ListRow(*form, 2), (QStringList{"2", "Третий", QString(40, '3')}));
    EXPECT_EQ(ListRow(*form, 3), (QStringList{"", "", ""}));
    EXPECT_TRUE(NearColour(SlotMiddle(*form, 2), Colour(3)));
    EXPECT_EQ(SlotMiddle(*form, 3), kBlack);
    EXPECT_EQ(form->Edit1->Text(), "Третий");
    EXPECT_EQ(form->Memo1->Lines(), QStringList{"Описание 3"});
    EXPECT_EQ(form->Panel1->Caption(), QString(40, '3'));
    EXPECT_EQ(form->StringGrid1->Selection().Top, 2);
}

TEST_F(DeleteFilmButton, NoChangesNothing) {
    const auto form = OpenForm();
    Pick(*form, 2);
    const TablesImage before = CaptureTables();
    Answer = false;
    form->Button2->click();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(CaptureTables(), before);
    EXPECT_FALSE(EditorOf(*form).StoredSinceSave);
    EXPECT_EQ(ListRow(*form, 2), (QStringList{"2", "Второй", QString(40, '2')}));
    EXPECT_TRUE(NearColour(SlotMiddle(*form, 2), Colour(2)));
    EXPECT_EQ(form->Edit1->Text(), "Второй");
}

TEST_F(DeleteFilmButton, TheLastFilmLeavesNothingShownPastTheEnd) {
    const auto form = OpenForm();
    Pick(*form, 3);
    Answer = true;
    form->Button2->click();
    EXPECT_EQ(NextFilm, 3);
    EXPECT_EQ(ListRow(*form, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(SlotMiddle(*form, 3), kBlack);
    EXPECT_TRUE(form->Edit1->Text().isEmpty());
    EXPECT_TRUE(form->Memo1->Lines().isEmpty());
    EXPECT_TRUE(form->Panel1->Caption().isEmpty());
    // Nothing is shown now: a second press asks nothing.
    form->Button2->click();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(NextFilm, 3);
}

// Before any pick, after a pick past the last film and after the store of a
// new film (which empties the editor) no film is shown.
TEST_F(DeleteFilmButton, WithNoFilmShownAsksNothingAndDeletesNothing) {
    const auto form = OpenForm();
    Answer = true;
    const TablesImage before = CaptureTables();
    form->Button2->click();
    Pick(*form, 4);
    form->Button2->click();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(CaptureTables(), before);
    EXPECT_FALSE(EditorOf(*form).StoredSinceSave);

    form->Edit1->SetText("Новый");
    form->Button1->click();
    ASSERT_EQ(NextFilm, 5);
    form->Button2->click();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(NextFilm, 5);
}

} // namespace
