// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "store/catalogue.h"
#include "toolkit/controls/accessibleimage.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/combobox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"

#include <QRect>

// What assistive technology reads: the wall's posters on view from the walk
// the wall was drawn with, the list's selection, the magnet bar's link.
void TForm1::WireAccessibility() {
    Image1->AccessibleParts = [this] { return WallPartsOnView(); };
    Image1->OnPartPress = Guarded(this, &TForm1::Image1PartPress);
    // The poster of the film picked, by whatever means, is the chosen one.
    StringGrid1->OnSelectionMoved = [this](int previousRow, int row) {
        AnnounceImagePartSelection(Image1, previousRow, row);
    };
    Panel1->DescriptionOf = [this](const QString&) { return MagnetLink(); };
    Panel1->SetCaption(Panel1->Caption());
}

QList<TImagePart> TForm1::WallPartsOnView() const {
    // The part of the picture the panel shows above the scroll bar.
    const QRect view(-Image1->x(), -Image1->y(), Panel7->width(), ScrollBar1->y());
    const int picked = StringGrid1->Selection().Top;
    const int focused = Image1->hasFocus() ? FilmAtWallPlace(WallFocusPlace) : 0;
    QList<TImagePart> parts;
    for (const TWallPoster& poster : DrawnPosters) {
        const QRect place(poster.Cell.Left, poster.Cell.Top, poster.Cell.Width(),
                          poster.Cell.Height());
        if (!place.intersects(view))
            continue;
        const QString title = StringOf(Catalogue.FilmEntry(poster.Slot).Title);
        // The cell's column and row, counted from 1 as a reader says them.
        const int column = CellWidth ? poster.Cell.Left / CellWidth + 1 : 0;
        const int row = CellHeight ? poster.Cell.Top / CellHeight + 1 : 0;
        parts << TImagePart{
            poster.Slot,
            title.isEmpty() ? QStringLiteral("Фильм %1").arg(poster.Slot) : title,
            QStringLiteral("Фильм %1: столбец %2, ряд %3").arg(poster.Slot).arg(column).arg(row),
            place,
            poster.Slot == picked,
            poster.Slot == focused};
    }
    return parts;
}

void TForm1::Image1PartPress(QObject*, int Key) {
    PickWallFilm(static_cast<uint16_t>(Key));
}

void TForm1::AnnounceShownCount() {
    const QString count = QStringLiteral("Показано %1").arg(Label14->Caption());
    // A list's description first says which list it is.
    for (TComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->setAccessibleDescription(QStringLiteral("%1. %2").arg(box->accessibleName(), count));
    Edit10->setAccessibleDescription(count);
    Button5->setAccessibleDescription(count);
    CheckBox5->setAccessibleDescription(count);
}
