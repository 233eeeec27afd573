// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QColor>
#include <QDir>
#include <QFile>

#include <stdexcept>

// Fills the store's global tables directly, without the editor, and writes them out as catalogue
// folders for the tests. The order is: clear the tables, add films, write their poster files, then
// SaveTables, which also empties the tables so that a later read has to come from disk. A test
// that needs the saved records in memory has to load them again.
void ClearTables() {
    ResetCatalogue();
}

int AddFilm(const QString& title, const QString& poster, const QString& hash,
            const QStringList& description) {
    const int n = NextFilm++;
    TFilmRecord& film = Films[n];
    film.Number = n;
    AssignString(film.Title, title);
    AssignString(film.Category, QStringLiteral("драма"));
    AssignString(film.Year, QString::number(1950 + n));
    AssignString(film.Duration, QStringLiteral("01:30"));
    AssignString(film.Premiere, QStringLiteral("1 мая"));
    AssignString(film.Director, QStringLiteral("Режиссёр %1").arg(n));
    AssignString(film.Cast1, QStringLiteral("Актёр %1").arg(n));
    film.IsFilm = 1;
    film.IsSoviet = 1;
    AssignString(film.PosterName, poster);
    AssignString(film.MagnetHash, hash);
    // A row is taken even when the description is empty, so rows and films advance together while
    // lines advance by the texts given.
    film.DescriptionRow = NextDescriptionRow;
    TDescriptionRow& row = DescriptionRows[NextDescriptionRow++];
    // Texts beyond LinesPerDescription are dropped; row slots without a text keep the value they
    // had in the emptied table.
    for (int j = 0; j < description.size() && j < LinesPerDescription; ++j) {
        AssignString(DescriptionLines[NextDescriptionLine], description[j]);
        row.Lines[j] = NextDescriptionLine++;
    }
    return n;
}

QString HashOf(int n) {
    // Pads to 40 digits in base 16: HashOf(10) is 39 zeros and an "a".
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
}

void WritePosterFile(const QString& folder, const QString& name, int width, int height) {
    QDir(folder).mkpath(QStringLiteral("base/posters"));
    TBitmap bitmap(width, height);
    // The hue comes from the name, so posters of different names generally differ in their bytes
    // and a mix-up of files can be seen.
    bitmap.Image().fill(QColor::fromHsv(qHash(name) % 360, 180, 200));
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.CompressionQuality = 70;
    jpeg.SaveToFile(QDir(folder).filePath(QStringLiteral("base/posters/%1.jpg").arg(name)));
}

void WriteGoodCatalogue(const QString& folder) {
    ClearTables();
    AddFilm(QStringLiteral("Весна"), QStringLiteral("vesna00001"), HashOf(1),
            {QStringLiteral("Первая строка."), QStringLiteral("Вторая строка.")});
    AddFilm(QStringLiteral("Лето"), QStringLiteral("leto000002"), HashOf(2), {});
    // The quotes, the semicolon and the comma are there to be carried through a CSV export and
    // back.
    AddFilm(QStringLiteral("Осень"), QStringLiteral("osen000003"), HashOf(3),
            {QStringLiteral("Одна строка, \"в кавычках\"; и запятая")});
    for (const char* name : {"vesna00001", "leto000002", "osen000003"})
        WritePosterFile(folder, QString::fromLatin1(name));
    SaveTables(folder);
}

void SaveTables(const QString& folder) {
    QDir(folder).mkpath(QStringLiteral("base"));
    SaveCatalogue(folder);
    ClearTables();
}

QByteArray CatalogueBytes(const QString& folder) {
    QByteArray bytes;
    for (const char* name : {FilmsFileName, DescriptionRowsFileName, DescriptionLinesFileName}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        // The name before the content keeps bytes that moved from one file to another from
        // comparing equal.
        bytes += QByteArray(name) + ':';
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
        bytes += '\n';
    }
    return bytes;
}
