// SPDX-License-Identifier: GPL-3.0-or-later
// Three catalogue files from outside: loaded, listed, every film number shown,
// the wall drawn in every row count, a film stored into a slot the input picks,
// then saved and loaded again. The counters must follow the file sizes, and
// the reload must give back exactly what was saved.
//
// The input: byte 0 holds flags (bit k: file k exists; bit 3 + k: file k is
// repeated past its table's capacity), bytes 1-2 the selected list row, bytes
// 3-4 and 5-6 the sizes of the films and rows files (little-endian, cut to what
// is left); the rest is the lines file.

#include "fuzz/fuzzsupport.h"

#include "editor/catalogueeditor.h"
#include "mainwindow/form1.h"
#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct TFileSpec {
    const char* Path;
    const void* FirstEntry;
    std::size_t EntrySize;
    std::size_t Capacity;
    const std::uint16_t* Counter;
};

const TFileSpec Files[] = {
    {FilmsFileName, &Films[1], sizeof(TFilmRecord), MaxFilms, &NextFilm},
    {DescriptionRowsFileName, &DescriptionRows[1], sizeof(TDescriptionRow), MaxDescriptionRows,
     &NextDescriptionRow},
    {DescriptionLinesFileName, &DescriptionLines[1], sizeof(TDescriptionLine), MaxDescriptionLines,
     &NextDescriptionLine},
};

// The used part of every table, as a save writes it.
QByteArray UsedTables() {
    QByteArray bytes;
    for (const TFileSpec& file : Files) {
        const std::size_t used = std::min<std::size_t>(*file.Counter - 1, file.Capacity);
        bytes += QByteArray::number(qulonglong(used)) + ':';
        bytes.append(static_cast<const char*>(file.FirstEntry), qsizetype(used * file.EntrySize));
    }
    return bytes;
}

// The bytes of the three files on disk.
QByteArray FilesBytes() {
    QByteArray bytes;
    for (const TFileSpec& file : Files) {
        QFile f(FuzzFolder() + '/' + QLatin1String(file.Path));
        bytes += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
        bytes += '|';
    }
    return bytes;
}

class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? std::uint8_t(data_[pos_++]) : 0; }
    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return std::uint16_t(low | (Byte() << 8));
    }
    QByteArray Take(std::size_t wanted) {
        const std::size_t n = std::min(wanted, size_ - std::min(pos_, size_));
        QByteArray bytes(data_ + pos_, qsizetype(n));
        pos_ += n;
        return bytes;
    }
    QByteArray Rest() { return Take(size_); }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFormFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1& form = FuzzForm();
    TInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::uint16_t selectedRow = input.Word() % 1101;
    QByteArray contents[3];
    contents[0] = input.Take(input.Word());
    contents[1] = input.Take(input.Word());
    contents[2] = input.Rest();

    const QString folder = FuzzFolder();
    QDir(folder + "/base").removeRecursively();
    QDir().mkpath(folder + "/base");
    std::size_t expectedCounters[3];
    bool beyondATable = false;
    for (int k = 0; k < 3; ++k) {
        const TFileSpec& file = Files[k];
        QByteArray& bytes = contents[k];
        if (flags & (8 << k) && !bytes.isEmpty()) {
            const qsizetype whole = qsizetype((file.Capacity + 3) * file.EntrySize);
            bytes = bytes.repeated(whole / bytes.size() + 1);
        }
        expectedCounters[k] = 1;
        if (flags & (1 << k)) {
            WriteFuzzFile(file.Path, bytes);
            expectedCounters[k] =
                std::min<std::size_t>(bytes.size() / file.EntrySize, file.Capacity) + 1;
            beyondATable = beyondATable || bytes.size() / file.EntrySize > file.Capacity;
        }
    }

    ResetCatalogue();
    LoadCatalogue(folder);
    for (int k = 0; k < 3; ++k) {
        if (*Files[k].Counter != expectedCounters[k])
            Fault(QStringLiteral("%1 loaded with counter %2, not %3")
                      .arg(Files[k].Path)
                      .arg(*Files[k].Counter)
                      .arg(expectedCounters[k]));
    }

    // Browsing: no poster file exists, so nothing here may raise an error.
    form.FillFilmList();
    for (int n = 0; n <= 1100; ++n)
        form.ShowFilm(std::uint16_t(n));
    for (const std::uint16_t rows : {4, 5, 7, 10})
        form.DrawPosterWall(rows);

    // A store into the selected row, of the film shown there.
    form.ShowFilm(selectedRow);
    form.StringGrid1->SetSelection(TGridRect{1, selectedRow, 2, selectedRow});
    const QByteArray beforeStore = UsedTables();
    try {
        FuzzEditor().StoreFilm();
    } catch (const EInOutError&) {
        throw;
    } catch (const Exception&) {
        // A full table refuses the store before anything is written.
        if (UsedTables() != beforeStore)
            Fault("a refused store changed the tables");
    }
    for (const TFileSpec& file : Files) {
        if (*file.Counter < 1 || *file.Counter > file.Capacity + 1)
            Fault(QStringLiteral("%1: counter %2 after a store").arg(file.Path).arg(*file.Counter));
    }

    // A file holding more entries than its table is never saved without the
    // rest: the save refuses and leaves the files as they are.
    if (beyondATable) {
        const QByteArray before = FilesBytes();
        try {
            SaveCatalogue(folder);
            Fault("a save wrote over the entries beyond a table");
        } catch (const ECatalogueNotWhole&) {
        }
        if (FilesBytes() != before)
            Fault("a refused save changed the files");
        TakeErrorBoxes();
        return 0;
    }
    const QByteArray saved = UsedTables();
    SaveCatalogue(folder);
    if (!TakeErrorBoxes().isEmpty())
        Fault("an error box during the fuzzing");
    ResetCatalogue();
    LoadCatalogue(folder);
    if (UsedTables() != saved)
        Fault("the reloaded catalogue differs from the saved one");
    return 0;
}
