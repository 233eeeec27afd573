// SPDX-License-Identifier: GPL-3.0-or-later
#include "keysform.h"

#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/control.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/windowkeys.h"
#include "toolkit/graphics/color.h"

#include <QKeySequence>
#include <QWindow>

namespace {
// The controls in the constructor are placed from these two sizes. With 560 x 430 the memo covers
// 544 x 358 from (8, 28), down to 386, and the button is 100 x 28 at (452, 394), which leaves 8
// pixels between the two and at the right and bottom edges.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 430;
} // namespace

// The text is typed by hand, not built from the key bindings, so a changed shortcut has to be
// changed here as well. An entry ends only at "\n": neighbouring literals without one join into a
// single line and need the space at the end of the first. The empty line parts the keys from the
// mouse.
QString WindowKeysText() {
    return QStringLiteral(
        "Клавиши\n"
        "F1 — эта справка\n"
        "F6 — на стену постеров: стрелки — к соседнему постеру, Home и End — к первому и "
        "последнему, Enter или пробел — показать фильм, Escape — вернуться\n"
        "Ctrl+M — открыть magnet-ссылку фильма в торрент-клиенте\n"
        "Ctrl+Shift+M — скопировать magnet-ссылку фильма\n"
        "Ctrl+F — найти фильм по названию, режиссёру или актёрам; Enter или F3 — следующий, "
        "Shift+Enter или Shift+F3 — предыдущий, Escape — закрыть\n"
        "Ctrl+Shift+F — фильтр стены по виду, стране, десятилетию, категории или слову; "
        "Escape — закрыть и сбросить\n"
        "Ctrl+O — открыть другой каталог\n"
        "Ctrl+E — показать или скрыть панель редактирования\n"
        "Tab — к следующему полю; в списке фильмов стрелки показывают фильмы по одному\n"
        "\n"
        "Мышь\n"
        "Щелчок по постеру — показать фильм\n"
        "Перетаскивание стены, её полоса прокрутки, колесо мыши — прокрутить стену "
        "(колесо — на столбец постеров)\n"
        "«4 ряда», «5 рядов», «7 рядов», «10 рядов» — постеры в столько рядов\n"
        "Щелчок по полосе magnet — открыть ссылку; правая кнопка — скопировать её\n"
        "«О программе» — название и число фильмов\n"
        "JPEG-файл, брошенный на постер при открытой панели редактирования, — новый постер");
}

// The owner is only remembered in owner_ and not handed to the base class, so this constructor
// does not tie the window's life to it. The pointer is used again at each showing and must still
// be valid then, or be null.
TKeysForm::TKeysForm(QWidget* owner) : owner_(owner) {
    setObjectName(QStringLiteral("KeysForm"));
    SetCaption(QStringLiteral("Клавиши и мышь"));
    // With CustomizeWindowHint the title bar gets only what is listed: a title, a system menu and
    // a close button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    SetClientSize(kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), 11));
    SetControlColor(this, clBtnFace);
    SetFontColor(this, clWindowText);

    Label1 = Make<TLabel>(this, "Label1");
    Label1->move(8, 8);
    Label1->SetCaption(QStringLiteral("Клавиши и мышь главного окна:"));
    Memo1 = Make<TMemo>(this, "Memo1");
    SetBounds(Memo1, 8, 28, kClientWidth - 16, kClientHeight - 72);
    SetControlColor(Memo1, clWindow);
    Memo1->setReadOnly(true);
    Memo1->SetVerticalScrollBar(true);
    Memo1->SetText(WindowKeysText());
    Label1->setBuddy(Memo1);
    // The memo has no caption of its own for a screen reader to speak, so it borrows the label's;
    // this has to come after the label's caption is set.
    Memo1->setAccessibleName(Label1->Caption());
    Button1 = Make<TButton>(this, "Button1");
    SetBounds(Button1, kClientWidth - 108, kClientHeight - 36, 100, 28);
    Button1->SetCaption(QStringLiteral("Закрыть"));
    // The memo is made first and would come first in the Tab order; this puts it after the button.
    setTabOrder(Button1, Memo1);

    Button1->OnClick = Guarded(this, &TKeysForm::Button1Click);
    // Escape and Enter close the window wherever its focus is.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        AddWindowKey(this, QKeySequence(key),
                     [this] { RunHandler([this] { Button1Click(Button1); }); });
    // This runs at each showing, not once in the constructor, because windowHandle() is null until
    // a window has its native counterpart, and because the owner may have moved since the last
    // time.
    OnShow = [this](QObject*) {
        Button1->setFocus();
        // Without an owner, or before either native window exists, the form still opens, only
        // without being centred or tied to the owner.
        if (owner_ && owner_->windowHandle() && windowHandle()) {
            windowHandle()->setTransientParent(owner_->windowHandle());
            CentreFrameOver(owner_->windowHandle()->frameGeometry(), true);
        }
    };
}

// The button and the Escape and Enter keys all end here; the sender is ignored.
void TKeysForm::Button1Click(QObject*) {
    Close();
}
