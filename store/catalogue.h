// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/pendingposters.h"
#include "store/records.h"
#include "store/saverecord.h"
#include "store/saverecovery.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::uint16_t MaxFilms = 1024;
inline constexpr std::uint16_t MaxDescriptionRows = 1024;
inline constexpr std::uint16_t MaxDescriptionLines = 8192;
inline constexpr std::uint16_t LinesPerDescription = 32;

static_assert(sizeof(TDescriptionRow::Lines) / sizeof(std::uint16_t) == LinesPerDescription);

// A file of the last load (read-write or read-only) that holds more entries
// than its table: its path as the load named it, the whole entries its size
// gives (more than were read) and the table's capacity. While there is one,
// every save is refused (ECatalogueNotWhole); the tool's check and info and
// the window's opening tell of it before that.
struct TOverfullFile {
    QString Path;
    std::uint64_t Entries = 0;
    std::size_t Capacity = 0;
};

// One catalogue in memory: its fixed tables, and what its last load and save
// left. The window and the tool each hold one, and the store's functions work
// on the one they are given; nothing of it is shared between two.
//
// Entries are numbered from 1 (entry 0 is never used), so Films[n] is film n.
// About 1.5 MB: held on the heap (main's for its window, each subcommand's,
// a test's fixture), never on a thread's stack.
class TCatalogue {
public:
    TCatalogue() = default;
    TCatalogue(const TCatalogue&) = delete;
    TCatalogue& operator=(const TCatalogue&) = delete;

    TFilmRecord Films[MaxFilms + 1] = {};
    TDescriptionRow DescriptionRows[MaxDescriptionRows + 1] = {};
    TDescriptionLine DescriptionLines[MaxDescriptionLines + 1] = {};

    // The first free entry of each table; the used part is 1 .. counter - 1.
    // 1 from the start, so that nothing run before the load can write entry 0.
    std::uint16_t NextFilm = 1;
    std::uint16_t NextDescriptionRow = 1;
    std::uint16_t NextDescriptionLine = 1;

    // True while the tables hold less than the catalogue files: the last load
    // stopped at an error, so the entries it did not read exist only on disk
    // and a save would lose them (SaveCatalogue refuses then).
    bool CatalogueLoadFailed = false;

    // Readers for numbers that may point outside a table (a damaged file, a
    // row number of 0): such a number reads an all-zero entry.
    const TFilmRecord& FilmEntry(unsigned n) const;
    const TDescriptionRow& DescriptionRowEntry(unsigned n) const;
    const TDescriptionLine& DescriptionLineEntry(unsigned n) const;

    // The tables back to the start state: every entry all zero, every counter
    // 1, no failed load. What the last load and save left stays.
    void ResetTables();

    // What the load and the save keep between them (cataloguefiles.cpp):
    // what this catalogue last loaded from or saved to the three files, so
    // that a save can tell whether another program changed them since ...
    struct TFilesSeen {
        bool Known = false;
        QString Folder;
        TFileContents Files[3];
    };
    TFilesSeen FilesSeen;
    // ... the notes of the last read-write load's recovery, and the files of
    // the last load that hold more entries than their tables.
    TRecoveryNotes RecoveryNotes;
    std::string OverfullFile;
    std::vector<TOverfullFile> OverfullFiles;

    // The note of posters pending that this catalogue's writer keeps while
    // it holds the writer's lock (see NotePendingPosters), and the rule by
    // which its recovery finds a noted poster's file (SetPosterFileRule).
    std::optional<TOwnNote> OwnNote;
    TPosterFileRule PosterFileRule;
};
