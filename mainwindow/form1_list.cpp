// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "store/catalogue.h"
#include "toolkit/controls/stringgrid.h"

void TForm1::FillFilmList() {
    StringGrid1->SetCell(0, 0, QStringLiteral("Номер"));
    StringGrid1->SetCell(1, 0, QStringLiteral("Название"));
    StringGrid1->SetCell(2, 0, QStringLiteral("Magnet"));
    StringGrid1->SetColWidth(0, 30);
    StringGrid1->SetColWidth(1, 120);
    StringGrid1->SetColWidth(2, StringGrid1->Width() - 150);
    // The list ends at the first film without a title; rows after it keep
    // whatever an earlier fill wrote there.
    for (int k = 1; k <= MaxFilms; ++k) {
        if (TextOf(Catalogue.Films[k].Title).isEmpty())
            break;
        StringGrid1->SetCell(0, k, QString::number(k));
        StringGrid1->SetCell(1, k, StringOf(Catalogue.Films[k].Title));
        StringGrid1->SetCell(2, k, StringOf(Catalogue.Films[k].MagnetHash));
    }
    FilmListRefilled();
}

void TForm1::StringGrid1SelectCell(QObject*, int, int ARow, bool&) {
    ShowFilm(static_cast<uint16_t>(ARow));
}
