// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/windowkeys.h"

#include <QKeySequence>

// Every control is dereferenced here, so the form must be fully built before this runs; FuzzForm
// calls it right after the constructor.
void TForm1::WireEditing() {
    Button1->OnClick = Guarded(this, &TForm1::Button1Click);
    Button2->OnClick = Guarded(this, &TForm1::Button2Click);
    CheckBox1->OnClick = Guarded(this, &TForm1::CheckBox1Click);
    CheckBox2->OnClick = Guarded(this, &TForm1::CheckBox2Click);
    CheckBox3->OnClick = Guarded(this, &TForm1::CheckBox3Click);
    CheckBox4->OnClick = Guarded(this, &TForm1::CheckBox4Click);
    Memo3->OnChange = Guarded(this, &TForm1::Memo3Change);
    Button4->OnClick = Guarded(this, &TForm1::Button4Click);
    BitBtn1->OnClick = Guarded(this, &TForm1::BitBtn1Click);
    OpenPictureDialog1->OnCanClose = Guarded(this, &TForm1::OpenPictureDialog1CanClose);
    Button3->OnClick = Guarded(this, &TForm1::Button3Click);
    Image2->OnDragOver = Guarded(this, &TForm1::Image2DragOver);
    Image2->OnDragDrop = Guarded(this, &TForm1::Image2DragDrop);
    OnCloseQuery = Guarded(this, &TForm1::FormCloseQuery);

    // A key press carries no sender, so a lambda takes the place of a handler. It holds the bare
    // form pointer, so the form must outlive the key.
    AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_E),
                 [this] { RunHandler([this] { ToggleEditor(); }); });
}

// The panel alone holds the state. isHidden reads its own flag, not whether it is on screen, so
// the switch works even under a hidden parent.
void TForm1::ToggleEditor() {
    // The column restacks: the panel below the magnet bar, the box at the
    // bottom of the description.
    const bool shown = Panel8->isHidden();
    // Both follow the one value read beforehand, so a box out of step with the panel falls back in
    // line.
    SetControlVisible(Panel8, shown);
    SetControlVisible(Memo3, shown);
}
