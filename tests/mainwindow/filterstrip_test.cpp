// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/combobox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/panel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace {

// Six films, three of the sixties and three of the seventies.
class FilterStrip : public FormTest {
protected:
    std::unique_ptr<TForm1> OpenStrip() {
        for (int k = 1; k <= 6; ++k)
            PutFilm(k, {.Title = QString("Фильм %1").arg(k), .Year = k <= 3 ? "1965" : "1975"});
        auto form = OpenForm();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(form->Panel11->isVisible());
        return form;
    }
};

TEST_F(FilterStrip, EscapeInAnOpenListClosesOnlyTheList) {
    const auto form = OpenStrip();
    form->ComboBox3->setCurrentIndex(form->ComboBox3->findText("1970-е"));
    QTest::qWait(10);
    form->ComboBox3->showPopup();
    QAbstractItemView* list = form->ComboBox3->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    EXPECT_TRUE(form->Panel11->isVisible());
    EXPECT_EQ(form->ComboBox3->currentText(), "1970-е");
    EXPECT_EQ(form->Label14->Caption(), "3 из 6");
    // The next Escape is the strip's: hidden, and so cleared.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(form->Panel11->isHidden());
    EXPECT_EQ(form->Label14->Caption(), "6 из 6");
}

// Where the focus is, the count is said: each control of the strip carries it
// in its description, a list after the words that say which list it is.
TEST_F(FilterStrip, CountChangeIsInTheDescriptionOfTheFocusedControl) {
    const auto form = OpenStrip();
    EXPECT_EQ(form->Edit10->accessibleDescription(), "Показано 6 из 6");
    form->ComboBox3->setFocus();
    form->ComboBox3->setCurrentIndex(form->ComboBox3->findText("1960-е"));
    QTest::qWait(10);
    EXPECT_EQ(form->ComboBox3->accessibleDescription(), "Фильтр: десятилетие. Показано 3 из 6");
    EXPECT_EQ(form->Edit10->accessibleDescription(), "Показано 3 из 6");
    EXPECT_EQ(form->Button5->accessibleDescription(), "Показано 3 из 6");
    EXPECT_EQ(form->ComboBox5->accessibleDescription(), "Порядок. Показано 3 из 6");
    EXPECT_EQ(form->CheckBox5->accessibleDescription(), "Показано 3 из 6");
    EXPECT_EQ(form->ComboBox3->accessibleName(), "Фильтр: десятилетие");
}

} // namespace
