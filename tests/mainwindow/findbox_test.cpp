// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/tables.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/groupbox.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"

#include <QApplication>
#include <QTest>

namespace {

// 100 films in 5 rows on the design panel: cells of 125 x 167, a view of 850
// and MaxScroll 1775. Film k plays "Актёр k"; films 37 and 88 have a cast line
// with "Жёлудев" in it, film 60 a director "Желудева".
class FindBox : public FormTest {
protected:
    std::unique_ptr<TForm1> OpenCatalogue() {
        for (int k = 1; k <= 100; ++k) {
            FilmSpec film{.Title = QString("Фильм %1").arg(k),
                          .Cast = {QString("Актёр %1").arg(k), "Второй", "Третий", "Четвёртый"}};
            if (k == 37 || k == 88)
                film.Cast[k == 37 ? 2 : 3] = QStringLiteral("Пётр Жёлудев");
            if (k == 60)
                film.Director = QStringLiteral("Анна Желудева");
            PutFilm(k, film);
        }
        auto form = OpenForm();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Key presses for every character; QTest's own typing knows only ASCII.
    static void Type(QWidget* target, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    static void CtrlF(QWidget* target) { QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier); }
    static int Current(const TForm1& form) { return form.StringGrid1->Selection().Top; }
    // The wall's offset as the user sees it, and whether the bar says the same.
    static void ExpectWallAt(const TForm1& form, int offset) {
        EXPECT_EQ(form.Image1->Left(), -offset);
        EXPECT_EQ(form.ScrollBar1->Position(), offset);
        EXPECT_EQ(form.Drag.ScrollOffset, offset);
    }
};

TEST_F(FindBox, CtrlFShowsTheBoxAboveTheListAndHidesNothing) {
    const auto form = OpenCatalogue();
    const QRect list = form->StringGrid1->geometry();
    const QRect description = form->GroupBox1->geometry();
    ASSERT_TRUE(form->Panel10->isHidden());
    form->Memo2->setFocus();

    CtrlF(form->Memo2);

    ASSERT_TRUE(form->Panel10->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->Edit9);
    EXPECT_EQ(form->Edit9->accessibleName(), "Найти фильм");
    EXPECT_EQ(form->Label12->Caption(), "Найти");
    // The strip takes its height from the top of the list and the description.
    const QRect strip = form->Panel10->geometry();
    EXPECT_EQ(strip.top(), list.top());
    EXPECT_EQ(strip.width(), list.width());
    EXPECT_EQ(form->StringGrid1->geometry().top(), strip.bottom() + 1);
    EXPECT_EQ(form->GroupBox1->geometry().top(), strip.bottom() + 1);
    EXPECT_EQ(form->GroupBox1->geometry().bottom(), description.bottom());
    EXPECT_TRUE(form->Edit9->isVisible());
    EXPECT_TRUE(QRect(QPoint(), strip.size()).contains(form->Edit9->geometry()));
    // Every other panel keeps its place.
    for (QWidget* panel :
         {static_cast<QWidget*>(form->Panel5), static_cast<QWidget*>(form->Panel2),
          static_cast<QWidget*>(form->Panel1), static_cast<QWidget*>(form->Panel7)})
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_EQ(form->Panel4->geometry().top(), form->Panel1->geometry().bottom() + 1);

    // Ctrl+F again hides it and gives the focus back.
    CtrlF(form->Edit9);
    EXPECT_TRUE(form->Panel10->isHidden());
    EXPECT_EQ(form->StringGrid1->geometry(), list);
    EXPECT_EQ(form->GroupBox1->geometry(), description);
    EXPECT_EQ(QApplication::focusWidget(), form->Memo2);
}

TEST_F(FindBox, EscapeHidesTheBoxAndGivesTheFocusBack) {
    const auto form = OpenCatalogue();
    form->StringGrid1->setFocus();
    CtrlF(form->StringGrid1);
    Type(form->Edit9, QStringLiteral("фильм 5"));
    QTest::keyClick(form->Edit9, Qt::Key_Escape);
    EXPECT_TRUE(form->Panel10->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1);
    // Shown again, the box has its text, all of it selected to be typed over.
    CtrlF(form->StringGrid1);
    EXPECT_EQ(form->Edit9->Text(), "фильм 5");
    EXPECT_EQ(form->Edit9->selectedText(), "фильм 5");
}

// The box comes right before the list in the tab order, so Tab goes on from a
// found film into the list, which moves on from there.
TEST_F(FindBox, TabGoesFromTheBoxIntoTheListAtTheFoundFilm) {
    const auto form = OpenCatalogue();
    CtrlF(form.get());
    Type(form->Edit9, QStringLiteral("фильм 42"));
    QTest::keyClick(form->Edit9, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1);
    QTest::keyClick(form->StringGrid1, Qt::Key_Down);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 43");
    // From the cast memo Tab reaches the box first, then the list.
    form->Memo2->setFocus();
    QTest::keyClick(form->Memo2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit9);
}

TEST_F(FindBox, TypingFindsFromTheCurrentFilmAsAPickInTheListShowsIt) {
    const auto form = OpenCatalogue();
    int selectEvents = 0;
    form->StringGrid1->OnSelectCell = [&](QObject*, int, int, bool&) { ++selectEvents; };
    CtrlF(form.get());

    // A piece of a cast name in another case and with "е" for "ё".
    Type(form->Edit9, QStringLiteral("ЖЕЛУД"));

    EXPECT_EQ(Current(*form), 37);
    EXPECT_EQ(form->StringGrid1->TopRow(), 37);
    EXPECT_EQ(form->StringGrid1->Selection(), (TGridRect{1, 37, 2, 37}));
    EXPECT_EQ(form->Edit1->Text(), "Фильм 37");
    EXPECT_EQ(form->Memo2->Lines().value(2), "Пётр Жёлудев");
    EXPECT_EQ(selectEvents, 0);
    // Film 37 is in column 7 (875 .. 1000): the wall moves just enough.
    ExpectWallAt(*form, 150);
    EXPECT_EQ(form->Label13->Caption(), "");
    // The focus stays in the box, so typing goes on.
    EXPECT_EQ(QApplication::focusWidget(), form->Edit9);

    // A longer text that the shown film still contains keeps it.
    Type(form->Edit9, QStringLiteral("ев"));
    EXPECT_EQ(Current(*form), 37);
    // A new text is looked for from the shown film on, wrapping at the end.
    form->Edit9->clear();
    Type(form->Edit9, QStringLiteral("актёр 3"));
    EXPECT_EQ(Current(*form), 37);
    Type(form->Edit9, QStringLiteral("0"));
    EXPECT_EQ(Current(*form), 30);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 30");
    ExpectWallAt(*form, 150); // column 5 was in view already
}

TEST_F(FindBox, NextAndPreviousWalkTheMatchesAndWrap) {
    const auto form = OpenCatalogue();
    CtrlF(form.get());
    Type(form->Edit9, QStringLiteral("желуд"));
    ASSERT_EQ(Current(*form), 37);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int film;
    } steps[] = {
        {Qt::Key_F3, Qt::NoModifier, 60},        {Qt::Key_Return, Qt::NoModifier, 88},
        {Qt::Key_F3, Qt::NoModifier, 37},    // wraps at the end
        {Qt::Key_F3, Qt::ShiftModifier, 88}, // and back at the start
        {Qt::Key_Return, Qt::ShiftModifier, 60}, {Qt::Key_Enter, Qt::KeypadModifier, 88},
    };
    for (const auto& step : steps) {
        QTest::keyClick(form->Edit9, step.key, step.modifiers);
        EXPECT_EQ(Current(*form), step.film) << step.key;
        EXPECT_EQ(form->Edit1->Text(), QString("Фильм %1").arg(step.film));
    }
    // Film 88, column 17 (2125 .. 2250): its right edge at the view's.
    ExpectWallAt(*form, 1400);
    // Back to film 37, left of the view: its left edge at the view's.
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(Current(*form), 37);
    ExpectWallAt(*form, 875);
    // Film 60, column 11 (1375 .. 1500), is in view there: the wall stays.
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(Current(*form), 60);
    ExpectWallAt(*form, 875);
}

TEST_F(FindBox, NoMatchChangesNothingAndSaysSo) {
    const auto form = OpenCatalogue();
    CtrlF(form.get());
    Type(form->Edit9, QStringLiteral("фильм 42"));
    ASSERT_EQ(Current(*form), 42);
    const QColor normal = form->Edit9->palette().color(QPalette::Base);
    const int left = form->Image1->Left();

    Type(form->Edit9, QStringLiteral("x"));

    EXPECT_EQ(Current(*form), 42);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 42");
    EXPECT_EQ(form->Image1->Left(), left);
    EXPECT_NE(form->Edit9->palette().color(QPalette::Base), normal);
    EXPECT_EQ(form->Label13->Caption(), "Не найдено");
    EXPECT_EQ(form->Edit9->accessibleDescription(), "Не найдено");
    QTest::keyClick(form->Edit9, Qt::Key_F3);
    EXPECT_EQ(Current(*form), 42);

    // Taking the letter back finds again and clears the signs.
    QTest::keyClick(form->Edit9, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit9->palette().color(QPalette::Base), normal);
    EXPECT_EQ(form->Label13->Caption(), "");

    // An empty box finds nothing and reports nothing.
    form->Edit1->SetText(QStringLiteral("правка"));
    form->Edit9->selectAll();
    QTest::keyClick(form->Edit9, Qt::Key_Backspace);
    QTest::keyClick(form->Edit9, Qt::Key_Return);
    EXPECT_EQ(Current(*form), 42);
    EXPECT_EQ(form->Edit1->Text(), "правка");
    EXPECT_EQ(form->Label13->Caption(), "");
}

// Before the first scroll the wall sits at its design place, 1 pixel in; a
// film in view leaves it there, and the bar with it.
TEST_F(FindBox, AFilmInViewLeavesTheWallWhereItIs) {
    const auto form = OpenCatalogue();
    CtrlF(form.get());
    Type(form->Edit9, QStringLiteral("фильм 12"));
    EXPECT_EQ(Current(*form), 12);
    EXPECT_EQ(form->Image1->Left(), 1);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
}

// After a drag the bar may lag the wall by a few pixels; a find that needs the
// offset the bar already shows still moves the wall there.
TEST_F(FindBox, TheWallFollowsEvenWhenTheBarAlreadyShowsTheTarget) {
    const auto form = OpenCatalogue();
    form->ScrollBar1->SetPosition(250);
    const QPoint press(400 - form->Image1->Left(), 50);
    QTest::mousePress(form->Image1, Qt::LeftButton, {}, press);
    QTest::mouseRelease(form->Image1, Qt::LeftButton, {}, press - QPoint(3, 0));
    ASSERT_EQ(form->Image1->Left(), -253);
    ASSERT_EQ(form->ScrollBar1->Position(), 250);
    // Film 11 (column 2, 250 .. 375) needs offset 250, where the bar already is.
    CtrlF(form.get());
    form->Edit9->setText(QStringLiteral("фильм 11"));
    QTest::keyClick(form->Edit9, Qt::Key_Return);
    ASSERT_EQ(Current(*form), 11);
    ExpectWallAt(*form, 250);
}

} // namespace
