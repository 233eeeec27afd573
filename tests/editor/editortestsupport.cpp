// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"

#include "store/tables.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/stringgrid.h"

// Drives the form's controls and reads the catalogue's global tables for the editor tests. A test
// captures the tables before an action and again after it, then compares the images.
void SelectRow(TForm1& form, int row) {
    form.StringGrid1->SetSelection(TGridRect{1, row, 2, row});
}

void SetLines(TMemo* memo, const QStringList& lines) {
    memo->SetText(lines.join(QLatin1Char('\n')));
}

TablesImage CaptureTables() {
    TablesImage image;
    // Copies the bytes, so later changes to the tables leave the image alone. Sizeof covers the
    // whole array, unused entries included, so stray writes past NextFilm show too.
    image.Films = QByteArray(reinterpret_cast<const char*>(Films), sizeof(Films));
    image.Rows =
        QByteArray(reinterpret_cast<const char*>(DescriptionRows), sizeof(DescriptionRows));
    image.Lines =
        QByteArray(reinterpret_cast<const char*>(DescriptionLines), sizeof(DescriptionLines));
    image.NextFilm = NextFilm;
    image.NextDescriptionRow = NextDescriptionRow;
    image.NextDescriptionLine = NextDescriptionLine;
    return image;
}

void PrintTo(const TablesImage& image, std::ostream* out) {
    *out << "tables with NextFilm " << image.NextFilm << ", NextDescriptionRow "
         << image.NextDescriptionRow << ", NextDescriptionLine " << image.NextDescriptionLine;
}

QString DescriptionLineText(uint16_t line) {
    return StringOf(DescriptionLineEntry(line));
}
