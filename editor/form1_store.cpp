#include "mainwindow/form1.h"

#include "editor/magnethash.h"
#include "store/records.h"
#include "store/tables.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

#include <QStringList>

namespace {

// The slot a store writes to: the selected row when it holds a film, and the
// first free slot for any other row, so that no film ever lies beyond the
// used part of the table.
uint16_t TargetSlot(int selectedRow) {
    if (selectedRow >= 1 && selectedRow < NextFilm)
        return static_cast<uint16_t>(selectedRow);
    return NextFilm;
}

// The description lines a store takes: those before the first empty one, at
// most one row's worth.
int StoredLineCount(const QStringList& lines) {
    int count = 0;
    while (count < LinesPerDescription && count < lines.size() && !lines[count].isEmpty())
        ++count;
    return count;
}

// Refuses a store that would write beyond a table, before anything is written.
void CheckRoom(uint16_t slot, int lineCount) {
    if (slot > MaxFilms)
        throw Exception(QStringLiteral("Каталог заполнен: нет места для нового фильма"));
    if (NextDescriptionRow > MaxDescriptionRows)
        throw Exception(QStringLiteral("Каталог заполнен: нет места для описания"));
    if (int(NextDescriptionLine) + lineCount - 1 > MaxDescriptionLines)
        throw Exception(QStringLiteral("Каталог заполнен: нет места для строк описания"));
}

} // namespace

void TForm1::Button1Click(QObject*) {
    StoreFilm();
}

void TForm1::StoreFilm() {
    const int selectedRow = StringGrid1->Selection().Top;
    const uint16_t slot = TargetSlot(selectedRow);
    const QStringList description = Memo1->Lines();
    const int lineCount = StoredLineCount(description);
    CheckRoom(slot, lineCount);
    if (slot != selectedRow)
        StringGrid1->SetSelection(TGridRect{1, slot, 2, slot});

    Memo3->Clear();
    TFilmRecord& film = Films[slot];
    film.Number = slot;
    AssignString(film.Title, Edit1->Text());
    AssignString(film.Category, Edit2->Text());
    AssignString(film.Year, Edit3->Text());
    AssignString(film.Duration, Edit4->Text());
    AssignString(film.Premiere, Edit5->Text());
    AssignString(film.Director, Edit6->Text());
    AssignString(film.MagnetHash, Edit7->Text());
    film.IsFilm = CheckBox1->Checked() ? 1 : 0;
    film.IsCartoon = CheckBox2->Checked() ? 1 : 0;
    film.IsSoviet = CheckBox3->Checked() ? 1 : 0;
    film.IsRussian = CheckBox4->Checked() ? 1 : 0;
    // The cast as the box shows it: a long text wraps over several lines.
    const QStringList cast = Memo2->Lines();
    TShortString<80>* castFields[] = {&film.Cast1, &film.Cast2, &film.Cast3, &film.Cast4};
    for (int k = 0; k < 4; ++k) {
        if (k < cast.size() && !cast[k].isEmpty())
            AssignString(*castFields[k], cast[k]);
    }
    AssignString(film.PosterName, Edit8->Text());

    film.DescriptionRow = NextDescriptionRow;
    TDescriptionRow& row = DescriptionRows[NextDescriptionRow];
    row = TDescriptionRow{};
    for (int j = 0; j < lineCount; ++j) {
        PutDescriptionLine(NextDescriptionLine, StringToAnsi(description[j]));
        row.Lines[j] = NextDescriptionLine;
        ++NextDescriptionLine;
    }
    ++NextDescriptionRow;
    StoredSinceSave = true;

    if (slot < NextFilm) {
        FillFilmList();
        return;
    }
    ClearFilmDetails();
    ++NextFilm;
    FillFilmList();
}

void TForm1::PutDescriptionLine(uint16_t line, const QByteArray& text) {
    if (line < 1 || line > MaxDescriptionLines)
        throw Exception(QStringLiteral("Каталог заполнен: нет места для строк описания"));
    AssignText(DescriptionLines[line], text);
}

// Each pair keeps at most one box ticked; unticking a ticked partner runs the
// partner's own rule in turn.
void TForm1::CheckBox1Click(QObject*) {
    CheckBox2->SetChecked(false);
}
void TForm1::CheckBox2Click(QObject*) {
    CheckBox1->SetChecked(false);
}
void TForm1::CheckBox3Click(QObject*) {
    CheckBox4->SetChecked(false);
}
void TForm1::CheckBox4Click(QObject*) {
    CheckBox3->SetChecked(false);
}

void TForm1::Memo3Change(QObject*) {
    // The link as pasted, up to its first line break: the box wraps, and a
    // wrap inside the hash would cut it.
    const QString link = Memo3->Text().section(QLatin1Char('\n'), 0, 0);
    Edit7->SetText(AnsiToString(HashFromMagnetLine(StringToAnsi(link))));
}
