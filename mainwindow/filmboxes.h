// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/form1.h"
#include "store/filmstore.h"

#include <QString>
#include <QStringView>

#include <array>

class TCheckBox;
class TEdit;
class TMemo;

// Which of the window's boxes holds which of a film's fields. Showing a film,
// storing it, parsing a description into the boxes and clearing them all go
// by these tables, and the boxes' labels take their captions from them.

// A one-line text field, its box and the caption of the box's label.
struct TFilmTextBox {
    QString TFilmFields::*Field;
    TEdit* TForm1::*Box;
    QStringView Caption;
};

// The fields panel's six in their order, then the editing panel's poster name
// and magnet hash.
inline constexpr std::array<TFilmTextBox, 8> FilmTextBoxes{{
    {&TFilmFields::Title, &TForm1::Edit1, u"Название"},
    {&TFilmFields::Category, &TForm1::Edit2, u"Категория"},
    {&TFilmFields::Year, &TForm1::Edit3, u"Год выпуска"},
    {&TFilmFields::Duration, &TForm1::Edit4, u"Время"},
    {&TFilmFields::Premiere, &TForm1::Edit5, u"Премьера"},
    {&TFilmFields::Director, &TForm1::Edit6, u"Режиссер"},
    {&TFilmFields::PosterName, &TForm1::Edit8, u"Постер"},
    {&TFilmFields::MagnetHash, &TForm1::Edit7, u"Magnet"},
}};
// How many of FilmTextBoxes, from the first, the fields panel holds.
inline constexpr int FieldsPanelBoxCount = 6;

// A flag, its check box and the box's caption.
struct TFilmFlagBox {
    bool TFilmFields::*Field;
    TCheckBox* TForm1::*Box;
    QStringView Caption;
};

// The two pairs of the editing panel, left to right.
inline constexpr std::array<TFilmFlagBox, 4> FilmFlagBoxes{{
    {&TFilmFields::IsFilm, &TForm1::CheckBox1, u"Фильм"},
    {&TFilmFields::IsCartoon, &TForm1::CheckBox2, u"Мультфильм"},
    {&TFilmFields::IsSoviet, &TForm1::CheckBox3, u"Советский"},
    {&TFilmFields::IsRussian, &TForm1::CheckBox4, u"Российский"},
}};

// The cast, one member a line, and the description, one line a line.
inline constexpr TMemo* TForm1::*CastBox = &TForm1::Memo2;
inline constexpr TMemo* TForm1::*DescriptionBox = &TForm1::Memo1;

// The entry of a text field: a field without one does not compile.
consteval const TFilmTextBox& FilmTextBoxOf(QString TFilmFields::*field) {
    for (const TFilmTextBox& box : FilmTextBoxes) {
        if (box.Field == field)
            return box;
    }
    throw "a film's text field without a box";
}
