// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "keysform/keysform.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/graphics/bitmap.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

namespace {

QRgb Colour(int k) {
    return qRgb((k * 53) % 200 + 40, (k * 97) % 200 + 40, (k * 31) % 200 + 40);
}

// 60 films with posters in 5 rows on the design panel: cells of 125 x 167,
// twelve columns of which the panel shows six and a part.
class WallByKeys : public FormTest {
protected:
    std::unique_ptr<TForm1> OpenWall(int films = 60) {
        for (int k = 1; k <= films; ++k) {
            PutFilm(k, {.Title = QString("Фильм %1").arg(k),
                        .Poster = QString("p%1").arg(k),
                        .Hash = QString("%1").arg(k, 40, 10, QChar('0'))});
            WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
        }
        auto form = OpenForm();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    static QImage Wall(const TForm1& form) { return form.Image1->Picture()->Image().copy(); }
    // What the control shows, frame and all.
    static QImage Shown(TForm1& form) {
        return form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, key,
                        modifiers);
    }
    // The poster rectangle of place p.
    static QRect PosterOf(int place) {
        const int column = (place - 1) / 5, row = (place - 1) % 5;
        return QRect(column * 125 + 4, row * 167 + 4, 121, 163);
    }
    // The accessible poster of film k among the wall's parts on view.
    static QAccessibleInterface* PartOf(TForm1& form, int k) {
        QAccessibleInterface* wall = QAccessible::queryAccessibleInterface(form.Image1);
        for (int i = 0; i < wall->childCount(); ++i)
            if (wall->child(i)->text(QAccessible::Name) == QString("Фильм %1").arg(k))
                return wall->child(i);
        return nullptr;
    }
};

TEST_F(WallByKeys, TheWallIsOutsideTheTabOrderAndUnchangedUntilAsked) {
    const auto form = OpenWall();
    EXPECT_EQ(form->Image1->focusPolicy(), Qt::NoFocus);
    form->Memo2->setFocus();
    for (int i = 0; i < 30; ++i) {
        Key(*form, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), form->Image1);
    }
    EXPECT_EQ(Shown(*form), Wall(*form).copy(form->Image1->rect()));
}

TEST_F(WallByKeys, F6FramesAPosterOverThePictureAndEscapeGivesTheFocusBack) {
    const auto form = OpenWall();
    form->Memo2->setFocus();
    const QImage wall = Wall(*form);

    Key(*form, Qt::Key_F6);

    ASSERT_EQ(QApplication::focusWidget(), form->Image1);
    EXPECT_EQ(form->WallFocusPlace, 1);
    EXPECT_EQ(form->Image1->FocusFrame(), PosterOf(1));
    // The frame is drawn over the picture, never into it.
    EXPECT_EQ(Wall(*form), wall);
    const QImage shown = Shown(*form);
    EXPECT_NE(shown.pixel(PosterOf(1).topLeft() + QPoint(2, 2)),
              wall.pixel(PosterOf(1).topLeft() + QPoint(2, 2)));
    EXPECT_EQ(shown.pixel(PosterOf(1).center()), wall.pixel(PosterOf(1).center()));
    EXPECT_EQ(shown.copy(PosterOf(2)), wall.copy(PosterOf(2)));

    Key(*form, Qt::Key_Escape);

    EXPECT_EQ(QApplication::focusWidget(), form->Memo2);
    EXPECT_TRUE(form->Image1->FocusFrame().isEmpty());
    EXPECT_EQ(Shown(*form), wall.copy(form->Image1->rect()));
    EXPECT_EQ(Wall(*form), wall);
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(WallByKeys, ArrowsWalkThePostersAndScrollTheWallThroughItsBar) {
    const auto form = OpenWall();
    Key(*form, Qt::Key_F6);
    // Until a column must come into view the wall stays where the start put
    // it (Left 1), and so do the bar and the drag.
    const struct {
        Qt::Key Key;
        int Place;
        int Left;
        int Bar;
    } steps[] = {
        {Qt::Key_Down, 2, 1, 0},
        {Qt::Key_Right, 7, 1, 0},
        {Qt::Key_Right, 12, 1, 0},
        {Qt::Key_Right, 17, 1, 0},
        {Qt::Key_Right, 22, 1, 0},
        {Qt::Key_Right, 27, 1, 0},
        // The seventh column comes whole into view: 875 - 850.
        {Qt::Key_Right, 32, -25, 25},
        {Qt::Key_Up, 31, -25, 25},
        {Qt::Key_End, 60, -650, 650},
        {Qt::Key_Home, 1, 0, 0},
        {Qt::Key_Left, 1, 0, 0},
    };
    for (const auto& step : steps) {
        Key(*form, step.Key);
        EXPECT_EQ(form->WallFocusPlace, step.Place) << step.Place;
        EXPECT_EQ(form->Image1->FocusFrame(), PosterOf(step.Place)) << step.Place;
        EXPECT_EQ(form->Image1->Left(), step.Left) << step.Place;
        EXPECT_EQ(form->ScrollBar1->Position(), step.Bar) << step.Place;
        EXPECT_EQ(form->Drag.ScrollOffset, step.Bar) << step.Place;
    }
    // Walking picks nothing.
    EXPECT_EQ(form->ShownFilm, 0);
}

TEST_F(WallByKeys, EnterAndSpacePickThePosterAsAClickDoes) {
    const auto form = OpenWall();
    Key(*form, Qt::Key_F6);
    Key(*form, Qt::Key_Down);
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(form->ShownFilm, 2);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 2");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 2);
    Key(*form, Qt::Key_Right);
    Key(*form, Qt::Key_Space);
    EXPECT_EQ(form->ShownFilm, 7);
    EXPECT_EQ(form->StringGrid1->TopRow(), 7);
    EXPECT_EQ(QApplication::focusWidget(), form->Image1);
    // Back on the wall later, the keyboard starts on the film picked.
    Key(*form, Qt::Key_Escape);
    Key(*form, Qt::Key_F6);
    EXPECT_EQ(form->WallFocusPlace, 7);
}

TEST_F(WallByKeys, TheFramedPosterIsTheAccessibleFocus) {
    const auto form = OpenWall();
    Key(*form, Qt::Key_F6);
    Key(*form, Qt::Key_Down);
    QAccessibleInterface* second = PartOf(*form, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->state().focused);
    EXPECT_TRUE(second->state().focusable);
    EXPECT_FALSE(PartOf(*form, 1)->state().focused);
    Key(*form, Qt::Key_Escape);
    EXPECT_FALSE(PartOf(*form, 2)->state().focused);
}

// The wall's posters end at the first film without a poster name; the films
// after it have black cells and no part of the picture: the wall itself names
// the film the frame is on.
TEST_F(WallByKeys, ABlackCellIsNamedByTheWall) {
    for (int k = 1; k <= 3; ++k)
        PutFilm(k, {.Title = QString("Фильм %1").arg(k),
                    .Poster = k == 2 ? QString() : QString("p%1").arg(k)});
    WritePoster("p1", 180, 250, Colour(1));
    WritePoster("p3", 180, 250, Colour(3));
    const auto form = OpenForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Key(*form, Qt::Key_F6);
    EXPECT_EQ(form->Image1->accessibleDescription(), "");
    EXPECT_TRUE(PartOf(*form, 1)->state().focused);
    for (const char* expected :
         {"Фильм 2: столбец 1, ряд 2, без постера", "Фильм 3: столбец 1, ряд 3, без постера"}) {
        Key(*form, Qt::Key_Down);
        EXPECT_EQ(form->Image1->accessibleDescription(), expected);
    }
    EXPECT_EQ(form->Image1->FocusFrame(), PosterOf(3));
    Key(*form, Qt::Key_Home);
    EXPECT_EQ(form->Image1->accessibleDescription(), "");
    Key(*form, Qt::Key_End);
    Key(*form, Qt::Key_Escape);
    EXPECT_EQ(form->Image1->accessibleDescription(), "");
}

TEST_F(WallByKeys, AnotherDrawingKeepsTheFrameOnItsCells) {
    const auto form = OpenWall();
    Key(*form, Qt::Key_F6);
    Key(*form, Qt::Key_End);
    form->SpeedButton5Click(form->SpeedButton5); // 7 rows: cells of 89 x 119
    ASSERT_EQ(form->CellWidth, 89);
    EXPECT_EQ(form->WallFocusPlace, 60);
    EXPECT_EQ(form->Image1->FocusFrame(), QRect(8 * 89 + 4, 3 * 119 + 4, 85, 115));
}

TEST_F(WallByKeys, AnEmptyWallTakesNoFocus) {
    const auto form = OpenWall(0);
    form->Memo2->setFocus();
    Key(*form, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), form->Memo2);
}

TEST_F(WallByKeys, CtrlMOpensTheMagnetLinkAndCtrlShiftMCopiesIt) {
    const auto form = OpenWall(3);
    form->ShowFilm(2);
    for (QWidget* focus : std::initializer_list<QWidget*>{form->Edit1, form->Memo2}) {
        focus->setFocus();
        Uris.clear();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(Uris, QStringList{form->MagnetLink()});
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), form->MagnetLink());
        EXPECT_EQ(Uris.size(), 1);
    }
    EXPECT_EQ(form->MagnetLink(), "magnet:?xt=urn:btih:" + QString("2").rightJustified(40, '0'));
}

// F1 opens the keys window over the main window; Escape, Enter and its button
// close it.
TEST_F(WallByKeys, F1ShowsTheKeysWindowUntilEscapeEnterOrItsButton) {
    const auto form = OpenWall(3);
    const struct {
        const char* How;
        std::function<void(TKeysForm&)> Close;
    } ways[] = {
        {"Escape", [](TKeysForm& keys) { QTest::keyClick(keys.windowHandle(), Qt::Key_Escape); }},
        // Enter closes the window also from the text, which takes no Enter.
        {"Enter",
         [](TKeysForm& keys) {
             keys.Memo1->setFocus();
             QTest::keyClick(keys.windowHandle(), Qt::Key_Return);
         }},
        {"the button", [](TKeysForm& keys) { keys.Button1->click(); }},
    };
    const auto openKeysWindow = []() -> TKeysForm* {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* keys = qobject_cast<TKeysForm*>(window); keys && keys->isVisible())
                return keys;
        return nullptr;
    };
    for (const auto& way : ways) {
        bool shown = false, closed = false;
        QString text;
        // Waits, inside the window's own loop, for the window to open.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TKeysForm* keys = openKeysWindow();
            if (!keys)
                return;
            poll.stop();
            shown = keys->isModal();
            text = keys->Memo1->Text();
            EXPECT_EQ(keys->focusWidget(), keys->Button1) << way.How;
            keys->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(keys));
            way.Close(*keys);
            closed = !keys->isVisible();
        });
        // A window the test failed to close is closed by this guard.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (TKeysForm* keys = openKeysWindow())
                keys->Close();
        });
        // The main window has the keys again once the system says so.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return QGuiApplication::focusWindow() == form->windowHandle() &&
                   QApplication::activeWindow() == form.get();
        }));
        poll.start();
        guard.start(10000);
        QTest::keyClick(form.get(), Qt::Key_F1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed || !guard.isActive(); }, 15000));
        EXPECT_TRUE(shown) << way.How;
        EXPECT_TRUE(closed) << way.How;
        for (const char* key : {"F1", "F6", "Ctrl+M", "Ctrl+Shift+M", "Ctrl+F", "Ctrl+Shift+F",
                                "Ctrl+O", "Ctrl+E", "F3", "Escape"})
            EXPECT_TRUE(text.contains(key)) << way.How << " " << key;
    }
}

} // namespace
