// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutform.h"

#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/control.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/windowkeys.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QWindow>

#include <cerrno>

// Builds a fixed-size window in its constructor: controls are made and placed, the logo and the
// text are read from Qt resources, and the handlers are connected. Each showing then runs the
// OnShow handler, which writes FilmCount into Label4, focuses Button1 and leaves the position to
// TakePlace. FilmCount must be set before the window is shown, as a later change is not picked up
// until the next showing. The button and the Escape key both end in Close.
TAbout* About = nullptr;

namespace {
constexpr int kClientWidth = 662;
constexpr int kClientHeight = 342;

const QString kLogoPath = QStringLiteral(":/about/logo.jpg");
const QString kTextPath = QStringLiteral(":/about/abouttext.txt");

// A label's own colour, unless the desktop's face leaves it unreadable (a dark
// theme under the navy title): then the desktop's text colour.
void StyleLabel(TLabel* label, int left, int top, const QFont& font, TColor color,
                const QString& caption) {
    label->setFont(font);
    SetReadableFontColor(label, color, clBtnFace, clWindowText);
    label->move(left, top);
    label->SetCaption(caption);
}

// Returns the whole content or throws; ENOENT is reported whatever the reason the open failed.
QByteArray ResourceBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(path, ENOENT);
    return file.readAll();
}

// A text file's lines, without the line break that ends the file; a checkout
// with CR LF line ends reads the same.
QString ResourceText(const QString& path) {
    QString text = QString::fromUtf8(ResourceBytes(path));
    text.remove(QLatin1Char('\r'));
    // Runs after the CRs are gone: "a\r\n\r\n" is "a\n\n" by now and ends as "a". An empty text
    // also stops the loop.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The window to centre over: the application's other form, the main window
// "Form1" when there are several.
QWidget* FindMainForm(const QWidget* self) {
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // This window is a top-level TForm too, so without the first test it could be centred over
        // itself.
        if (widget == self || !qobject_cast<TForm*>(widget))
            continue;
        if (widget->objectName() == QLatin1String("Form1"))
            return widget;
        // The first other form is only a fallback: the loop goes on, as "Form1" may come later in
        // the list. With no other form the result is null.
        if (!found)
            found = widget;
    }
    return found;
}
} // namespace

TAbout::TAbout() {
    setObjectName(QStringLiteral("About"));
    SetCaption(QStringLiteral("О программе"));
    // A dialog frame: fixed size, a close box and no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    SetClientSize(kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), 11));
    SetControlColor(this, clBtnFace);
    SetFontColor(this, clWindowText);

    Label1 = Make<TLabel>(this, "Label1");
    StyleLabel(Label1, 216, 8, MakeFont(QStringLiteral("Times New Roman"), 27, true, true),
               clMaroon, QStringLiteral("Зарвеста"));

    Button1 = Make<TButton>(this, "Button1");
    SetBounds(Button1, 8, 304, 193, 33);
    Button1->setFont(MakeFont(QStringLiteral("MS Sans Serif"), 13));
    Button1->SetCaption(QStringLiteral("ОК"));

    Memo1 = Make<TMemo>(this, "Memo1");
    SetBounds(Memo1, 208, 88, 449, 249);
    SetControlColor(Memo1, clWindow);
    Memo1->SetVerticalScrollBar(true);
    Memo1->setAccessibleName(QStringLiteral("О коллекции"));

    Label2 = Make<TLabel>(this, "Label2");
    StyleLabel(Label2, 216, 40, MakeFont(QStringLiteral("Courier New"), 21, true), clNavy,
               QStringLiteral("База Данных \"VELMORAS\" Версия 2.0"));

    Label3 = Make<TLabel>(this, "Label3");
    StyleLabel(Label3, 216, 64, MakeFont(QStringLiteral("MS Sans Serif"), 16), clGreen,
               QStringLiteral("Собрано с любовью к нашему кино"));

    Label4 = Make<TLabel>(this, "Label4");
    StyleLabel(Label4, 8, 224, MakeFont(QStringLiteral("Courier New"), 21, true), clWindowText,
               QStringLiteral("Фильмов: 0"));

    Image1 = Make<TImage>(this, "Image1");
    SetBounds(Image1, 8, 16, 193, 193);
    Image1->setAccessibleName(QStringLiteral("Логотип"));

    setTabOrder(Button1, Memo1);

    // A damaged resource costs the picture or the text, never the window.
    RunHandler([this] { DrawLogo(); });
    RunHandler([this] { Memo1->SetText(ResourceText(kTextPath)); });

    Button1->OnClick = Guarded(this, &TAbout::Button1Click);
    // Escape closes the window as its button does.
    AddWindowKey(this, QKeySequence(Qt::Key_Escape),
                 [this] { RunHandler([this] { Button1Click(Button1); }); });
    auto formShow = Guarded(this, &TAbout::FormShow);
    // The count is written before the window takes its place on the screen.
    OnShow = [this, formShow](QObject* Sender) {
        formShow(Sender);
        // Every opening starts on the button, first in the tab order.
        Button1->setFocus();
        TakePlace();
    };
}

void TAbout::Button1Click(QObject*) {
    Close();
}

void TAbout::FormShow(QObject*) {
    Label4->SetCaption(QStringLiteral("Фильмов: %1").arg(FilmCount));
}

// Image1 is assigned last, so an exception while reading or decoding leaves it untouched.
void TAbout::DrawLogo() {
    TJPEGImage logo;
    logo.LoadFromBytes(ResourceBytes(kLogoPath));
    Image1->SetGraphic(logo);
}

void TAbout::TakePlace() {
    QWidget* mainForm = FindMainForm(this);
    // Done at every showing, ahead of the placed_ check. windowHandle() is null until a widget has
    // a native window, so both are tested before the window system is told which window this one
    // belongs to.
    if (mainForm && mainForm->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(mainForm->windowHandle());
    if (placed_)
        return;
    // Set before an area is found, so a first showing with neither a form nor a screen also
    // counts, and no later one tries again.
    placed_ = true;
    QRect over;
    if (mainForm)
        over = mainForm->windowHandle() ? mainForm->windowHandle()->frameGeometry()
                                        : mainForm->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    else
        return;
    CentreFrameOver(over, /*clampToZero*/ true);
}
