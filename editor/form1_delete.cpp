// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "store/filmremoval.h"
#include "store/records.h"
#include "store/tables.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

void TForm1::Button2Click(QObject*) {
    DeleteShownFilm();
}

void TForm1::DeleteShownFilm() {
    const uint16_t n = ShownFilm;
    if (n == 0 || n >= NextFilm)
        return;
    const QString question = QStringLiteral("Удалить фильм «%1»?").arg(StringOf(Films[n].Title));
    if (!AskYesNo(ApplicationTitle(), question))
        return;
    const uint16_t lastRow = NextFilm - 1;
    DeleteFilm(n);
    StoredSinceSave = true;
    // The rows from the deleted film on are written again; the last one, whose
    // film moved up, is left empty.
    for (int row = n; row <= lastRow; ++row) {
        for (int col = 0; col < 3; ++col)
            StringGrid1->SetCell(col, row, QString());
    }
    FillFilmList();
    DrawPosterWall(WallRows);
    if (n < NextFilm) {
        ShowFilm(n);
        return;
    }
    ClearFilmDetails();
    Panel1->SetCaption(QString());
}
