// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Comma-separated values as RFC 4180 describes them, for spreadsheets.

// The text of one record: its fields joined by commas and ended by CR LF. A
// field is quoted, its quotes doubled, when it holds a comma, a quote, a
// carriage return or a line feed. A record of one empty field is written as ""
// so that it is not read back as an empty line; a record of no fields is an
// empty line.
QString CsvRecordText(const QStringList& fields);

// Every record in turn, each ended by CR LF.
QString CsvText(const QList<QStringList>& records);

// One record read: its fields and the line it starts on, counted from 1.
struct TCsvRecord {
    QStringList Fields;
    int Line = 0;
};

// Why a text is not CSV, and where: the line, and the field within its record
// (both counted from 1).
struct TCsvError {
    int Line = 0;
    int Field = 0;
    QString Message;

    // "line 3, field 2: " and the message.
    QString Text() const;
};

// The records of a text, or the first error in it (and then no records).
struct TCsvTable {
    QList<TCsvRecord> Records;
    std::optional<TCsvError> Error;
    // Where the first record beyond the most asked for starts; 0 when every
    // record was read.
    int MoreAtLine = 0;
};

// Reads the records of a text. Records end with LF or CR LF, and the last one
// may have no line break; an empty line is a record of one empty field. A
// quoted field may hold commas, line breaks (kept as they are) and doubled
// quotes. A quote inside an unquoted field, text after a closing quote, a
// carriage return without its line feed outside quotes, and a quoted field
// left open at the end are errors. A byte order mark at the very start, which
// spreadsheets write, is skipped. `separator` stands where the comma does
// (spreadsheets in many languages write ";"). With `maxRecords` of 0 or more,
// reading stops before the record after that many.
TCsvTable ReadCsv(QStringView text, QChar separator = u',', qsizetype maxRecords = -1);

// The separator of a table: ";" when the first line holds a semicolon before
// any comma outside quotes, else ",".
QChar CsvSeparatorOf(QStringView text);
