// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"

#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

using EditorPanel = FormTest;

// One click on a box of a pair, from a given state of the pair.
struct PairCase {
    // State of the pair before the click. The cases start from one box ticked or none, never from
    // both.
    bool firstBefore, secondBefore;
    bool clickSecond;
    // State expected after the click, in the same order as the state before it.
    bool firstAfter, secondAfter;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PairCase. A
// failing case then reads "(1, 0) click on second".
void PrintTo(const PairCase& c, std::ostream* out) {
    *out << "(" << c.firstBefore << ", " << c.secondBefore << ") click on "
         << (c.clickSecond ? "second" : "first");
}

// Adds parameters to FormTest through WithParamInterface, because FormTest itself is not a
// parameterised fixture. The int picks the pair: 0 for CheckBox1 and CheckBox2, 1 for CheckBox3
// and CheckBox4.
class CheckBoxPair : public FormTest,
                     public ::testing::WithParamInterface<std::tuple<int, PairCase>> {};

TEST_P(CheckBoxPair, AtMostOneBoxOfAPairIsTicked) {
    const auto form = OpenForm();
    // The window opens with the editor hidden, so it is shown before any mouse event is sent to
    // its boxes.
    EditorOf(*form).ToggleEditor();
    const auto& [pair, c] = GetParam();
    TCheckBox* first = pair == 0 ? form->CheckBox1 : form->CheckBox3;
    TCheckBox* second = pair == 0 ? form->CheckBox2 : form->CheckBox4;
    // The other pair must not be touched.
    TCheckBox* otherFirst = pair == 0 ? form->CheckBox3 : form->CheckBox1;
    TCheckBox* otherSecond = pair == 0 ? form->CheckBox4 : form->CheckBox2;
    // In Qt setChecked emits no clicked signal, so the mouse click further down is the only click
    // in the test.
    first->setChecked(c.firstBefore);
    second->setChecked(c.secondBefore);
    // One box ticked and one clear lets the checks below notice a stray change in either
    // direction.
    otherFirst->setChecked(true);
    otherSecond->setChecked(false);

    QTest::mouseClick(c.clickSecond ? second : first, Qt::LeftButton);

    EXPECT_EQ(first->Checked(), c.firstAfter);
    EXPECT_EQ(second->Checked(), c.secondAfter);
    EXPECT_TRUE(otherFirst->Checked());
    EXPECT_FALSE(otherSecond->Checked());
    EXPECT_TRUE(Boxes.isEmpty());
}

// A click ticks a box only when both are clear; if either is ticked, the click leaves both clear.
// From (true, false) a click on the second box therefore gives (false, false), and it takes
// another click to reach (false, true). The six cases run for both pairs, making twelve tests.
INSTANTIATE_TEST_SUITE_P(
    BothPairs, CheckBoxPair,
    ::testing::Combine(::testing::Values(0, 1),
                       ::testing::Values(PairCase{true, false, false, false, false},
                                         PairCase{true, false, true, false, false},
                                         PairCase{false, false, false, true, false},
                                         PairCase{false, false, true, false, true},
                                         PairCase{false, true, false, false, false},
                                         PairCase{false, true, true, false, false})));

TEST_F(EditorPanel, TheSpaceKeyTogglesLikeAClick) {
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    // From the start state: "Мультфильм" needs two presses.
    QTest::keyClick(form->CheckBox2, Qt::Key_Space);
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->CheckBox2->Checked());
    // Both boxes are clear by now, so this press ticks CheckBox2, as a click would from the same
    // state.
    QTest::keyClick(form->CheckBox2, Qt::Key_Space);
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_TRUE(form->CheckBox2->Checked());
}

// Pastes with a real Ctrl+V instead of setting the lines from code, since SetLines raises no
// change event and the hash box would not be updated by it.
TEST_F(EditorPanel, PastedMagnetLinkGivesItsHash) {
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    form->Memo3->setFocus();
    const QString hash = "0123456789abcdef0123456789abcdef01234567";
    // The hash of 40 hex digits is followed by a name and a tracker, so the test fails if the rest
    // of the link is taken along with it.
    QGuiApplication::clipboard()->setText("magnet:?xt=urn:btih:" + hash +
                                          "&dn=%D0%A2%D0%B8%D1%85%D0%B0%D1%8F+%D0%BF%D1%80%D0%B8"
                                          "&tr=udp%3A%2F%2Ftracker.example.org%3A6969");
    QTest::keyClick(form->Memo3, Qt::Key_V, Qt::ControlModifier);
    // Stops here if the clipboard did not deliver, so that such a failure is not mistaken for a
    // wrongly extracted hash.
    ASSERT_FALSE(form->Memo3->Text().isEmpty()) << "the paste did not reach the box";
    EXPECT_EQ(form->Edit7->Text(), hash);
}

TEST_F(EditorPanel, TypedShortLineGivesWhatFollowsThePrefix) {
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    // A value to be overwritten, so the check cannot pass on a box that the typing never reached.
    form->Edit7->SetText("old");
    // The prefix is 20 characters long, and the five typed after it are taken as they are, with no
    // demand for a full 40 digits.
    QTest::keyClicks(form->Memo3, "magnet:?xt=urn:btih:abcde");
    EXPECT_EQ(form->Edit7->Text(), "abcde");
    // A second line is not part of the link.
    QTest::keyClick(form->Memo3, Qt::Key_Return);
    QTest::keyClicks(form->Memo3, "second line");
    EXPECT_EQ(form->Edit7->Text(), "abcde");
    // Cutting back to the prefix leaves nothing.
    form->Memo3->Clear();
    // The box held "abcde" before, so an empty result shows that a bare prefix clears the old hash
    // and does not leave it standing.
    QTest::keyClicks(form->Memo3, "magnet:?xt=urn:btih:");
    EXPECT_EQ(form->Edit7->Text(), "");
}

TEST_F(EditorPanel, ParsesThePastedDescriptionIntoTheBoxes) {
    const auto form = OpenForm();
    const QStringList memo = {"Название\tТихая пристань",
                              "Категория\tДрама",
                              "Год выпуска\t1968",
                              "Время\t01:24:00",
                              "Премьера\t3 июня 1968",
                              "Режиссер",
                              "Пётр Ковалёв",
                              "В ролях\tАнна Соколова",
                              "Игорь Белов",
                              "Мария Зуева",
                              "Олег Руднев",
                              "Вера Гусева",
                              "Сергей Ланин",
                              "",
                              "Молодой учитель приезжает в приморский посёлок."};
    SetLines(form->Memo1, memo);
    form->Edit7->SetText("hash");
    form->Edit8->SetText("poster");
    // An old cast that must be replaced as a whole: a line of it left among the six names would
    // fail the comparison.
    SetLines(form->Memo2, {"старый состав"});

    form->Button4->click();

    EXPECT_TRUE(Boxes.isEmpty());
    // The pasted text stays in the description box; the poster and the hash
    // are not part of it and keep what they held.
    EXPECT_TRUE(BoxesShow(*form, {.Title = "Тихая пристань",
                                  .Poster = "poster",
                                  .Hash = "hash",
                                  .Cast = {"Анна Соколова", "Игорь Белов", "Мария Зуева",
                                           "Олег Руднев", "Вера Гусева", "Сергей Ланин"},
                                  .Description = memo,
                                  .Category = "Драма",
                                  .Year = "1968",
                                  .Duration = "01:24:00",
                                  .Premiere = "3 июня 1968",
                                  .Director = "Пётр Ковалёв"}));
}

// A key pressed in the cast box between two typed names.
struct CastKeyCase {
    const char* name;
    Qt::Key key;
    // Qt marks keys of the number pad with KeypadModifier, so Ctrl with the keypad's Enter carries
    // two flags. A handler that compares the modifiers for equality with Ctrl alone would miss
    // that case.
    Qt::KeyboardModifiers modifiers;
    QStringList lines;
};

void PrintTo(const CastKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class CastBoxKeys : public FormTest, public ::testing::WithParamInterface<CastKeyCase> {};

// Types a name on each side of the key, so the text shows what the key did: a swallowed key leaves
// "AnnaIgor" on one line, a break gives two lines.
TEST_P(CastBoxKeys, OnlyCtrlEnterBreaksTheLine) {
    const CastKeyCase& c = GetParam();
    const auto form = OpenForm();
    form->Memo2->setFocus();
    QTest::keyClicks(form->Memo2, "Anna");
    QTest::keyClick(form->Memo2, c.key, c.modifiers);
    QTest::keyClicks(form->Memo2, "Igor");
    EXPECT_EQ(form->Memo2->Lines(), c.lines);
    EXPECT_TRUE(Boxes.isEmpty());
}

// Return and the keypad's Enter are different key codes in Qt, so each is tried with and without
// Ctrl.
INSTANTIATE_TEST_SUITE_P(
    ReturnAndEnter, CastBoxKeys,
    ::testing::Values(CastKeyCase{"Return", Qt::Key_Return, Qt::NoModifier, {"AnnaIgor"}},
                      CastKeyCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {"AnnaIgor"}},
                      CastKeyCase{
                          "Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, {"Anna", "Igor"}},
                      CastKeyCase{"Ctrl+keypad Enter",
                                  Qt::Key_Enter,
                                  Qt::ControlModifier | Qt::KeypadModifier,
                                  {"Anna", "Igor"}}));

} // namespace
