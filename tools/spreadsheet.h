// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filmformat.h"

#include <QString>
#include <QStringView>

#include <vector>

// What a spreadsheet's automatic column types make of an export's values when
// the CSV is opened and saved again: a long number of digits in exponent form,
// a duration as a time of day with AM or PM, a premiere as a date in digits,
// digits without their leading zeros. Each shape is told only where it cannot
// be a value an author wrote on purpose, or only beside a problem the value
// already has.

// The words for the shape a spreadsheet gives, and the way to keep the values,
// when the value of the column has it; else empty.
QString SpreadsheetShape(QStringView column, const QString& value);

// Adds the words to every problem of the entry's fields whose value has such a
// shape, and a warning for a field without a problem where the shape says
// enough on its own (a duration with AM or PM, a premiere in digits, a year of
// fewer than four digits).
void TellSpreadsheetShapes(const TFilmEntry& entry, std::vector<TEntryError>& errors,
                           std::vector<TEntryError>& warnings);
