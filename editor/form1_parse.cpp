// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "editor/descriptionparser.h"
#include "mainwindow/filmboxes.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/core/codepage.h"

#include <QList>

#include <optional>
#include <utility>

namespace {
// The parser's value of a film's text field; none for the fields it does not read.
const std::optional<QByteArray>* ParsedText(const TParsedDescription& parsed,
                                            QString TFilmFields::*field) {
    // Pointers to members serve as keys. The values point into the caller's parsed, so the result
    // must not outlive it.
    const std::pair<QString TFilmFields::*, const std::optional<QByteArray>*> texts[] = {
        {&TFilmFields::Title, &parsed.Title},       {&TFilmFields::Category, &parsed.Category},
        {&TFilmFields::Year, &parsed.Year},         {&TFilmFields::Duration, &parsed.Duration},
        {&TFilmFields::Premiere, &parsed.Premiere}, {&TFilmFields::Director, &parsed.Director}};
    for (const auto& [textField, value] : texts) {
        if (textField == field)
            return value;
    }
    // Null means the parser has no such field; a non-null pointer to an unset optional means the
    // label was not found.
    return nullptr;
}
} // namespace

void TForm1::Button4Click(QObject*) {
    ParseDescriptionText();
}

void TForm1::ParseDescriptionText() {
    // The description box does not wrap, so its lines are the lines as typed.
    QList<QByteArray> lines;
    // The parser compares bytes, so each line is turned into the ANSI code page first and the
    // values are turned back below.
    for (const QString& line : Memo1->Lines())
        lines.append(StringToAnsi(line));
    const TParsedDescription parsed = ParseLabelledDescription(lines);

    for (const TFilmTextBox& box : FilmTextBoxes) {
        const std::optional<QByteArray>* value = ParsedText(parsed, box.Field);
        // Both tests are needed before the value is read. A set but empty value passes them and
        // clears the box.
        if (value && *value)
            (this->*box.Box)->SetText(AnsiToString(**value));
    }
    if (parsed.Cast) {
        TMemo* cast = this->*CastBox;
        // LinesAdd appends, so without the clearing the old cast would stay above the six new
        // lines.
        cast->Clear();
        for (const QByteArray& line : *parsed.Cast)
            cast->LinesAdd(AnsiToString(line));
    }
}
