// SPDX-License-Identifier: GPL-3.0-or-later
#include "csv.h"

#include <utility>

namespace {

// Writes records as comma-separated text and reads such text back. On the way out, fields are
// quoted only where they need it and joined into records. On the way in, TCsvReader walks the text
// once with a single position and line counter that its methods share: Read loops over records,
// ReadRecord over fields, and ReadAfterField decides after each field whether the record goes on.
// The first error is stored by Fail and ends the whole read, with false or Malformed passed up
// through the callers.
constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';
constexpr QChar kSemicolon = u';';
constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';
constexpr QChar kByteOrderMark = QChar(0xFEFF);

// Only the comma counts as a separator here, because CsvRecordText joins fields with nothing else.
bool NeedsQuotes(const QString& field) {
    for (const QChar c : field)
        if (c == kComma || c == kQuote || c == kCr || c == kLf)
            return true;
    return false;
}

QString FieldText(const QString& field) {
    if (!NeedsQuotes(field))
        return field;
    // Doubling comes before the outer quotes are added, or those would be doubled too: say "hi"
    // becomes "say ""hi""".
    QString doubled = field;
    doubled.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + doubled + kQuote;
}

// What follows a field.
enum class TAfterField { NextField, EndOfRecord, Malformed };

// Reads a whole text from its start and stops at the first error.
class TCsvReader {
public:
    TCsvReader(QStringView text, QChar separator) : Text(text), Separator(separator) {}
    TCsvTable Read(qsizetype maxRecords);

private:
    // A view, not a copy: the caller's text must outlive the reader. Fields are copied out of it
    // into strings of their own.
    QStringView Text;
    QChar Separator;
    qsizetype Pos = 0;
    int Line = 1;
    TCsvError Error;

    bool AtEnd() const { return Pos >= Text.size(); }
    // Past the end the answer is false, so callers can look ahead without testing the length
    // first.
    bool At(QChar c, qsizetype ahead = 0) const {
        return Pos + ahead < Text.size() && Text[Pos + ahead] == c;
    }
    bool Fail(int line, int field, const QString& message);
    bool ReadRecord(TCsvRecord& record);
    bool ReadQuoted(QString& field, int fieldNumber);
    bool ReadUnquoted(QString& field, int fieldNumber);
    TAfterField ReadAfterField(int fieldNumber);
};

// Always returns false, so that a reading method can record the error and give up in one
// statement.
bool TCsvReader::Fail(int line, int field, const QString& message) {
    Error = TCsvError{line, field, message};
    return false;
}

// A quoted field from its opening quote to its closing one; the line count
// goes on through the line breaks inside it.
bool TCsvReader::ReadQuoted(QString& field, int fieldNumber) {
    // Remembered because Line moves on inside the field. An unclosed quote is then reported where
    // it opens, not at the end of the text.
    const int startLine = Line;
    ++Pos;
    while (!AtEnd()) {
        const QChar c = Text[Pos];
        if (c == kQuote) {
            // A quote followed by another stands for one quote character; any other quote closes
            // the field. The field "a""b" is thus read as a"b.
            if (!At(kQuote, 1)) {
                ++Pos;
                return true;
            }
            Pos += 2;
            field += kQuote;
            continue;
        }
        // Only the line feed counts, so a CR LF inside quotes is one line.
        if (c == kLf)
            ++Line;
        field += c;
        ++Pos;
    }
    return Fail(startLine, fieldNumber, QStringLiteral("the quoted field has no closing quote"));
}

// An unquoted field runs to the next comma or line break; it holds no quote.
bool TCsvReader::ReadUnquoted(QString& field, int fieldNumber) {
    const qsizetype start = Pos;
    while (!AtEnd() && !At(Separator) && !At(kCr) && !At(kLf)) {
        if (At(kQuote))
            return Fail(Line, fieldNumber,
                        QStringLiteral("a quote inside an unquoted field (a field that holds "
                                       "quotes must be quoted, its quotes doubled)"));
        ++Pos;
    }
    // Nothing between two separators gives an empty slice, so a,,b has an empty second field.
    field = Text.sliced(start, Pos - start).toString();
    return true;
}

TAfterField TCsvReader::ReadAfterField(int fieldNumber) {
    if (AtEnd())
        return TAfterField::EndOfRecord;
    if (At(Separator)) {
        ++Pos;
        return TAfterField::NextField;
    }
    if (At(kLf) || (At(kCr) && At(kLf, 1))) {
        Pos += At(kCr) ? 2 : 1;
        ++Line;
        return TAfterField::EndOfRecord;
    }
    // An unquoted field stops only at a separator, a line break character or the end, so the last
    // branch is reached only after a quoted field.
    if (At(kCr))
        Fail(Line, fieldNumber,
             QStringLiteral("a carriage return without a line feed outside quotes"));
    else
        Fail(Line, fieldNumber, QStringLiteral("text after the closing quote of a field"));
    return TAfterField::Malformed;
}

bool TCsvReader::ReadRecord(TCsvRecord& record) {
    // Taken before the fields are read, since a quoted field with line breaks moves Line on.
    record.Line = Line;
    for (;;) {
        const int fieldNumber = static_cast<int>(record.Fields.size()) + 1;
        QString field;
        const bool read =
            At(kQuote) ? ReadQuoted(field, fieldNumber) : ReadUnquoted(field, fieldNumber);
        if (!read)
            return false;
        record.Fields.append(field);
        switch (ReadAfterField(fieldNumber)) {
        // Leaves the switch only; the loop reads the next field. After a trailing separator at the
        // end of the text that field is empty, so "a," gives two fields.
        case TAfterField::NextField:
            break;
        case TAfterField::EndOfRecord:
            return true;
        case TAfterField::Malformed:
            return false;
        }
    }
}

TCsvTable TCsvReader::Read(qsizetype maxRecords) {
    TCsvTable table;
    if (At(kByteOrderMark))
        ++Pos;
    while (!AtEnd()) {
        // Tested before a record is read, so what lies beyond the limit is not parsed and an error
        // there goes unreported.
        if (maxRecords >= 0 && table.Records.size() >= maxRecords) {
            table.MoreAtLine = Line;
            break;
        }
        TCsvRecord record;
        if (!ReadRecord(record)) {
            // Records read before the error are dropped, so a caller gets either records or an
            // error.
            table.Records.clear();
            table.Error = Error;
            break;
        }
        table.Records.append(std::move(record));
    }
    return table;
}

} // namespace

QString CsvRecordText(const QStringList& fields) {
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"\r\n");
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += kComma;
        text += FieldText(fields[i]);
    }
    return text + QStringLiteral("\r\n");
}

QString CsvText(const QList<QStringList>& records) {
    QString text;
    for (const QStringList& record : records)
        text += CsvRecordText(record);
    return text;
}

QString TCsvError::Text() const {
    return QStringLiteral("line %1, field %2: %3").arg(Line).arg(Field).arg(Message);
}

TCsvTable ReadCsv(QStringView text, QChar separator, qsizetype maxRecords) {
    return TCsvReader(text, separator).Read(maxRecords);
}

// A doubled quote flips the state twice and leaves it as it was, so no lookahead is needed. In
// "a,b";c the comma lies inside quotes and the semicolon decides.
QChar CsvSeparatorOf(QStringView text) {
    bool quoted = false;
    for (const QChar c : text) {
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && (c == kLf || c == kComma))
            return kComma;
        else if (!quoted && c == kSemicolon)
            return kSemicolon;
    }
    return kComma;
}
