// SPDX-License-Identifier: GPL-3.0-or-later
#include "spreadsheet.h"

#include "filmcolumns.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Recognises values in a film entry that look rewritten by a spreadsheet and explains them to the
// user, without changing any value. ShapeOf sorts one column's text into a TShape,
// SpreadsheetShape puts that shape into words, and TellSpreadsheetShapes runs both over the text
// columns of an entry. The errors and warnings of the entry have to be gathered before that call:
// the words are appended to problems already told of the same field and line, and a new warning is
// made only when there is none.
enum class TShape { None, Exponent, TimeOfDay, DateInDigits, LostZeros };

bool Matches(const char* pattern, const QString& value) {
    return QRegularExpression(QLatin1String(pattern)).match(value).hasMatch();
}

TShape ShapeOf(QStringView column, const QString& value) {
    const QString text = value.trimmed();
    if (column == u"MagnetHash" || column == u"PosterName" || column == u"Year") {
        // The decimal mark may be a point or a comma, so both 1.23457E+15 and 1,23457E+15 match.
        if (Matches(R"(^[+-]?\d+([.,]\d+)?[Ee][+-]?\d+$)", text))
            return TShape::Exponent;
    }
    if (column == u"Duration" && Matches(R"(^\d{1,2}:\d{2}(:\d{2})?\s*[AaPp]\.?\s?[Mm]\.?$)", text))
        return TShape::TimeOfDay;
    if (column == u"Premiere" && Matches(R"(^\d{1,4}[./-]\d{1,2}[./-]\d{1,4}$)", text))
        return TShape::DateInDigits;
    // A year has four digits; the program's poster names have ten characters.
    if (column == u"Year" && Matches(R"(^\d{1,3}$)", text))
        return TShape::LostZeros;
    // Only a name of digits alone that is too short counts: 0000000042 read as a number comes back
    // as 42 and matches, while ten digits do not.
    if (column == u"PosterName" && Matches(R"(^\d{1,9}$)", text))
        return TShape::LostZeros;
    return TShape::None;
}

// The shapes that say enough without a problem of their own.
bool TellsOnItsOwn(TShape shape) {
    return shape == TShape::TimeOfDay || shape == TShape::DateInDigits;
}

} // namespace

QString SpreadsheetShape(QStringView column, const QString& value) {
    QString shape;
    switch (ShapeOf(column, value)) {
    case TShape::None:
        return {};
    case TShape::Exponent:
        shape = QStringLiteral("a number in exponent form, as a spreadsheet writes a long number");
        break;
    case TShape::TimeOfDay:
        shape = QStringLiteral("a time of day with AM or PM, as a spreadsheet writes a duration");
        break;
    case TShape::DateInDigits:
        shape = QStringLiteral("a date in digits, as a spreadsheet writes a date in words");
        break;
    case TShape::LostZeros:
        shape = QStringLiteral("digits without their leading zeros, as a spreadsheet writes "
                               "digits such as 0042");
        break;
    }
    return QStringLiteral("it looks like a spreadsheet's work: %1; open the CSV in the "
                          "spreadsheet with every column as text to keep the values as they are")
        .arg(shape);
}

void TellSpreadsheetShapes(const TFilmEntry& entry, std::vector<TEntryError>& errors,
                           std::vector<TEntryError>& warnings) {
    for (const TFilmColumn& field : FilmColumnTable()) {
        if (field.Kind != TColumnKind::Text)
            continue;
        const QString column = QLatin1String(field.Name);
        const QString& value = field.Text(entry.Film);
        const TShape shape = ShapeOf(column, value);
        if (shape == TShape::None)
            continue;
        const QString words = SpreadsheetShape(column, value);
        // A field without a line of its own falls back to the entry's line, and a problem is
        // matched by both line and column.
        const int line = entry.FieldLines.value(column, entry.Line);
        bool told = false;
        for (std::vector<TEntryError>* problems : {&errors, &warnings})
            for (TEntryError& problem : *problems)
                if (problem.Line == line && problem.Field == column) {
                    problem.Message += QStringLiteral("; ") + words;
                    told = true;
                }
        // A PosterName of 42 with no problem told stays silent here, as it may be meant, while a
        // Year of 198 always gets a warning.
        if (!told && (TellsOnItsOwn(shape) || column == u"Year"))
            warnings.push_back(
                {line, column, QStringLiteral("warning: \"%1\": %2").arg(value, words)});
    }
}
