// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmformat.h"

#include "csv.h"
#include "filmcolumns.h"

#include "store/catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

// A film's number written in digits alone, 1 to 65535; 0 for anything else
// (a sign, blanks, other characters).
int FilmNumber(const QString& text) {
    // The length limit also keeps the sum below from overflowing, as five digits make at most
    // 99999. Leading zeros count as characters: "00042" is 42, but "000042" is refused.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    int n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    // "65535" passes and "65536" gives 0. A written "0" gives 0 too, so a caller cannot tell it
    // from a text that is no number.
    return n <= 65535 ? n : 0;
}

} // namespace

// Built from FilmColumnTable() on the first call and kept until the program ends, so the reference
// stays valid. FilmToCsv walks the same table, which is why name i always belongs to field i.
const QStringList& FilmColumns() {
    static const QStringList columns = [] {
        QStringList names;
        for (const TFilmColumn& column : FilmColumnTable())
            names.append(QLatin1String(column.Name));
        return names;
    }();
    return columns;
}

// The keys come from the column table, but QJsonObject sorts them by name, so the table's order is
// not kept in the object.
QJsonObject FilmToJson(int number, const TFilmFields& film) {
    QJsonObject object;
    for (const TFilmColumn& column : FilmColumnTable()) {
        const QString name = QLatin1String(column.Name);
        switch (column.Kind) {
        case TColumnKind::Number:
            object.insert(name, number);
            break;
        case TColumnKind::Text:
            object.insert(name, column.Text(film));
            break;
        case TColumnKind::Flag:
            object.insert(name, column.Flag(film));
            break;
        case TColumnKind::Description:
            // One text a line, so a line needs no escaping of its own; a film without a
            // description gets an empty array, not a missing key.
            object.insert(name, QJsonArray::fromStringList(film.Description));
            break;
        }
    }
    return object;
}

// The fields are raw texts: separators, quotes and line feeds in them are not escaped here, so
// whoever writes the row must quote them.
QStringList FilmToCsv(int number, const TFilmFields& film) {
    QStringList fields;
    for (const TFilmColumn& column : FilmColumnTable()) {
        switch (column.Kind) {
        case TColumnKind::Number:
            fields.append(QString::number(number));
            break;
        case TColumnKind::Text:
            fields.append(column.Text(film));
            break;
        case TColumnKind::Flag:
            fields.append(column.Flag(film) ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case TColumnKind::Description:
            // No lines and a single empty line both become an empty field, which TakeCsvColumn
            // reads back as no lines.
            fields.append(film.Description.join('\n'));
            break;
        }
    }
    return fields;
}

namespace {

// Where each film of a JSON export starts and where its keys are, found by a
// walk over the text that Qt's parser has already accepted: Qt's JSON classes
// keep no positions, and the messages name lines.
struct TJsonPlaces {
    int Line = 0;
    // Holds the line where each key first stands; a repeat goes to Twice and leaves this line as
    // it was.
    QHash<QString, int> Keys;
    // Keys given a second time, and the line of that second time.
    std::vector<std::pair<QString, int>> Twice;
};

// The walk keeps the brackets now open as a text in depth_: inside a film it is "{[{" under a
// "Films" key and "[{" in a top-level array. It checks no syntax, so it needs text the parser has
// accepted. Nothing is reset between runs, so each text needs a finder of its own.
class TJsonPlaceFinder {
public:
    // The keys of the top level given twice.
    std::vector<std::pair<QString, int>> TopTwice;

    std::vector<TJsonPlaces> Find(const QByteArray& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n')
                ++line_;
            else if (c == '"')
                i = String(text, i);
            else if (c == '{' || c == '[')
                Open(c);
            else if (c == '}' || c == ']')
                depth_.chop(1);
            else if (c == ',')
                expectKey_ = depth_.endsWith('{');
        }
        return films_;
    }

private:
    // Whether the walk is inside the list of films: the top-level array, or
    // the array under the top-level key "Films".
    bool InFilms(const char* depth) const {
        // `depth` is given for the form with a "Films" key; `depth + 1` drops its first bracket,
        // which gives the same place in a top-level array: "{[" becomes "[".
        return (depth_ == depth && filmsArray_) || depth_ == depth + 1;
    }

    void Open(char c) {
        // Tested before the bracket is appended, so depth_ still describes what surrounds the new
        // object.
        if (c == '{' && InFilms("{["))
            films_.push_back({line_, {}, {}});
        // Decided anew for each array directly under the top object, so that objects in a list
        // under another key are not taken for films.
        if (c == '[' && depth_ == "{")
            filmsArray_ = topKey_ == QStringLiteral("Films");
        depth_.append(c);
        expectKey_ = c == '{';
    }

    // Reads the string that starts at i; returns the index of its closing quote.
    qsizetype String(const QByteArray& text, qsizetype i) {
        const int startLine = line_;
        QByteArray raw;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            // The backslash and the character after it are copied together, so that an escaped
            // quote does not end the string. The escapes stay undecoded in `raw`.
            if (text[i] == '\\')
                raw.append(text[i++]);
            raw.append(text[i]);
        }
        if (expectKey_) {
            const QString key = QString::fromUtf8(raw);
            // Only keys of the top object and of a film itself are noted; those of objects nested
            // deeper match neither depth and are passed over.
            if (depth_ == "{") {
                if (topKeys_.contains(key))
                    TopTwice.emplace_back(key, startLine);
                topKeys_.insert(key);
                topKey_ = key;
            } else if (InFilms("{[{") && !films_.empty()) {
                TJsonPlaces& film = films_.back();
                // A QJsonObject holds one value a key, so a repeated key can be noticed only here,
                // in the text.
                if (film.Keys.contains(key))
                    film.Twice.emplace_back(key, startLine);
                else
                    film.Keys.insert(key, startLine);
            }
            // The string after the colon is a value; the next comma or opening brace decides
            // again.
            expectKey_ = false;
        }
        return i;
    }

    QByteArray depth_;
    QString topKey_;
    QSet<QString> topKeys_;
    bool filmsArray_ = false;
    bool expectKey_ = false;
    int line_ = 1;
    std::vector<TJsonPlaces> films_;
};

// A JSON number that is whole and not negative as its digits, a text as it
// is; anything else is empty.
QString WholeNumberText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // A value that is no number becomes -1 and is refused with the negatives. Up to 1e15 a double
    // holds every whole number exactly, so the cast below loses nothing: 1990.0 gives "1990",
    // 1990.5 gives an empty text.
    const double n = value.toDouble(-1);
    if (!value.isDouble() || n < 0 || n > 1e15 || std::floor(n) != n)
        return {};
    return QString::number(qint64(n));
}

int LineOf(const QByteArray& text, qsizetype offset) {
    return int(text.left(offset).count('\n')) + 1;
}

// Fills the column's field of the entry from a JSON value; what the value
// must be when it cannot, else nullptr.
const char* TakeJsonColumn(TFilmEntry& entry, const TFilmColumn& column, const QJsonValue& value) {
    switch (column.Kind) {
    case TColumnKind::Number:
        // Both 12 and "12" are taken. A key that is present must hold a valid number, even an
        // empty text being refused; to give none, the key is left out and Number stays 0.
        entry.Number = FilmNumber(WholeNumberText(value));
        return entry.Number == 0 ? "a whole number from 1 to 65535" : nullptr;
    case TColumnKind::Text:
        // Year alone among the text columns may be a JSON number: 1984 is stored as "1984", while
        // -5 is refused.
        if (value.isDouble() && column.Name == QLatin1String("Year")) {
            entry.Film.Year = WholeNumberText(value);
            return entry.Film.Year.isEmpty() ? "a text or a whole number" : nullptr;
        }
        if (!value.isString())
            return "a text";
        column.EditText(entry.Film) = value.toString();
        return nullptr;
    case TColumnKind::Flag:
        if (!value.isBool())
            return "true or false";
        column.EditFlag(entry.Film) = value.toBool();
        return nullptr;
    case TColumnKind::Description:
        if (!value.isArray())
            return "a list of texts";
        // Lines before a wrong item stay in the entry; the returned message is what marks the film
        // as bad.
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isString())
                return "a list of texts";
            entry.Film.Description.append(item.toString());
        }
        return nullptr;
    }
    return nullptr;
}

// One value of a JSON film into the entry.
void TakeJsonValue(TFilmEntry& entry, const QString& key, const QJsonValue& value,
                   std::vector<TEntryError>& errors) {
    // A key without a noted place is reported at the line where its film starts.
    const int line = entry.FieldLines.value(key, entry.Line);
    const TFilmColumn* column = FindFilmColumn(key);
    const char* wrong = nullptr;
    // Tested ahead of `!column`, so that this import-only key is not reported as unknown.
    if (key == QLatin1String(PosterPictureColumn)) {
        wrong = value.isString() ? nullptr : "a text";
        entry.PosterPicture = value.toString();
    } else if (!column) {
        errors.push_back({line, key, QStringLiteral("is not a field of a film")});
    } else {
        wrong = TakeJsonColumn(entry, *column, value);
    }
    if (wrong)
        errors.push_back({line, key, QStringLiteral("must be %1").arg(QLatin1String(wrong))});
}

// The refusal of the film-th film of the file (counted from 1).
TEntryError NoRoom(int line, int film, TFilmRoom room) {
    QString text = QStringLiteral("film %1 of the file does not fit: the catalogue holds at most "
                                  "%2 films")
                       .arg(film)
                       .arg(MaxFilms);
    // With Present 1 the message ends in ", 1 is there", with 3 in ", 3 are there"; a negative
    // Present leaves this part out.
    if (room.Present >= 0)
        text +=
            QStringLiteral(", %1 %2 there").arg(room.Present).arg(room.Present == 1 ? "is" : "are");
    return {line, {}, text};
}

bool Fits(qsizetype films, TFilmRoom room) {
    // `films` includes the film being tested: with Room 2 the second fits and the third does not,
    // and Room 0 refuses the first.
    return room.Room < 0 || films <= room.Room;
}

} // namespace

std::vector<TFilmEntry> FilmsFromJson(const QByteArray& text, std::vector<TEntryError>& errors,
                                      TFilmRoom room) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (document.isNull()) {
        errors.push_back({LineOf(text, parseError.offset), {}, parseError.errorString()});
        return {};
    }
    // An object without the key yields an undefined value, which the array test below refuses
    // along with values of other types.
    const QJsonValue films = document.isArray() ? QJsonValue(document.array())
                                                : document.object().value(QStringLiteral("Films"));
    if (!films.isArray()) {
        errors.push_back({1, {}, QStringLiteral("the file holds no list \"Films\" of films")});
        return {};
    }
    TJsonPlaceFinder finder;
    const std::vector<TJsonPlaces> places = finder.Find(text);
    for (const auto& [key, line] : finder.TopTwice)
        errors.push_back({line, key, QStringLiteral("is a key twice")});
    std::vector<TFilmEntry> entries;
    const QJsonArray array = films.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        TFilmEntry entry;
        // Filled before the checks that follow, since their messages name the entry's line.
        if (std::size_t(i) < places.size()) {
            entry.Line = places[i].Line;
            entry.FieldLines = places[i].Keys;
        }
        // The position in the list counts, not the films taken, so an item refused as no object
        // uses up room too. One message stands for all the films left unread.
        if (!Fits(i + 1, room)) {
            errors.push_back(NoRoom(entry.Line, int(i) + 1, room));
            break;
        }
        if (!array[i].isObject()) {
            errors.push_back({entry.Line,
                              {},
                              QStringLiteral("film %1 of the list is not an object").arg(i + 1)});
            continue;
        }
        const QJsonObject object = array[i].toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            TakeJsonValue(entry, it.key(), it.value(), errors);
        if (std::size_t(i) < places.size()) {
            for (const auto& [key, line] : places[i].Twice)
                errors.push_back({line, key, QStringLiteral("is a key twice in this film")});
        }
        // An entry with refused fields is still returned, so that faults in later films are found
        // in the same run. Callers must look at `errors` before using the films.
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// The spellings of a check box that spreadsheets write; empty is off.
std::optional<bool> FlagOfCsv(const QString& value) {
    // The match is exact: "True" or "yes" gives nullopt, which lets the caller tell a misspelling
    // from an unchecked box.
    if (value == QStringLiteral("1") || value == QStringLiteral("TRUE") ||
        value == QStringLiteral("true"))
        return true;
    if (value.isEmpty() || value == QStringLiteral("0") || value == QStringLiteral("FALSE") ||
        value == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

// Checks the header row: every column a known one, none twice.
bool ReadCsvHeader(const TCsvRecord& header, std::vector<TEntryError>& errors) {
    bool good = true;
    for (qsizetype i = 0; i < header.Fields.size(); ++i) {
        const QString& name = header.Fields[i];
        const bool known = FindFilmColumn(name) || name == QLatin1String(PosterPictureColumn);
        // indexOf finds the first column of that name, so in "Title,Year,Title" the third is the
        // one reported. The loop goes on after a fault to report every bad column at once.
        if (!known || header.Fields.indexOf(name) != i) {
            errors.push_back(
                {header.Line, name,
                 known ? QStringLiteral("is a column twice")
                       : QStringLiteral("is not a column of the export (field %1)").arg(i + 1)});
            good = false;
        }
    }
    return good;
}

// The column's field of the entry from its CSV text.
void TakeCsvColumn(TFilmEntry& entry, const TFilmColumn& column, const QString& value, int line,
                   std::vector<TEntryError>& errors) {
    const QString name = QLatin1String(column.Name);
    switch (column.Kind) {
    case TColumnKind::Number:
        entry.Number = FilmNumber(value);
        // Unlike in JSON, an empty cell means that no number is given and is no fault; "0" and
        // "abc" are.
        if (!value.isEmpty() && entry.Number == 0)
            errors.push_back(
                {line, name, QStringLiteral("must be a whole number from 1 to 65535")});
        break;
    case TColumnKind::Text:
        // Taken as it stands: column.Capacity is not checked at this point.
        column.EditText(entry.Film) = value;
        break;
    case TColumnKind::Flag: {
        const std::optional<bool> on = FlagOfCsv(value);
        if (!on)
            errors.push_back(
                {line, name, QStringLiteral("must be 1 or 0, TRUE or FALSE, true or false")});
        column.EditFlag(entry.Film) = on.value_or(false);
        break;
    }
    case TColumnKind::Description: {
        QString lines = value;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Splitting an empty text would give one empty line instead of none.
        if (!lines.isEmpty())
            entry.Film.Description = lines.split('\n');
        break;
    }
    }
}

// One field of a CSV row; the header has named only known columns.
void TakeCsvField(TFilmEntry& entry, const QString& column, const QString& value,
                  std::vector<TEntryError>& errors) {
    // The lookup below is dereferenced unchecked, which holds only because ReadCsvHeader has
    // refused unknown names. FilmsFromCsv also fills FieldLines for the whole row before the first
    // call.
    if (column == QLatin1String(PosterPictureColumn))
        entry.PosterPicture = value;
    else
        TakeCsvColumn(entry, *FindFilmColumn(column), value, entry.FieldLines.value(column),
                      errors);
}

} // namespace

// The bound given to ReadCsv counts the header as a record: Room 5 passes 6, and a negative Room
// passes -1.
std::vector<TFilmEntry> FilmsFromCsv(const QString& text, std::vector<TEntryError>& errors,
                                     TFilmRoom room) {
    // The header and the films that fit, and no more.
    const TCsvTable table =
        ReadCsv(text, CsvSeparatorOf(text), room.Room < 0 ? -1 : qsizetype(room.Room) + 1);
    if (table.Error) {
        errors.push_back({table.Error->Line, {}, table.Error->Text()});
        return {};
    }
    // The order matters: first() needs a record to be there. ReadCsvHeader reports its own faults,
    // so only the empty table needs a message here.
    if (table.Records.isEmpty() || !ReadCsvHeader(table.Records.first(), errors)) {
        if (table.Records.isEmpty())
            errors.push_back({1, {}, QStringLiteral("the file has no header row")});
        return {};
    }
    const QStringList& header = table.Records.first().Fields;
    std::vector<TFilmEntry> entries;
    for (qsizetype r = 1; r < table.Records.size(); ++r) {
        const TCsvRecord& record = table.Records[r];
        // A row of another length cannot be matched to the columns, and the loops below index its
        // fields by the header. It is skipped and the rows after it are still read.
        if (record.Fields.size() != header.size()) {
            errors.push_back({record.Line,
                              {},
                              QStringLiteral("the row has %1 fields, the header %2")
                                  .arg(record.Fields.size())
                                  .arg(header.size())});
            continue;
        }
        TFilmEntry entry;
        entry.Line = record.Line;
        int line = record.Line;
        for (qsizetype i = 0; i < header.size(); ++i) {
            entry.FieldLines.insert(header[i], line);
            line += int(record.Fields[i].count('\n'));
        }
        for (qsizetype i = 0; i < header.size(); ++i)
            TakeCsvField(entry, header[i], record.Fields[i], errors);
        entries.push_back(std::move(entry));
    }
    // Reported last, after the faults of the rows that were read. With Room 5 the refused film is
    // number 6, rows skipped above being counted as well.
    if (table.MoreAtLine != 0)
        errors.push_back(NoRoom(table.MoreAtLine, room.Room + 1, room));
    return entries;
}
