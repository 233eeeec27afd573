// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filmformat.h"
#include "toolcatalogue.h"
#include "toolio.h"

#include "store/catalogue.h"
#include "toolkit/graphics/jpegimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// zarvesta-catalogue import FOLDER FILE: films from an export into the catalogue,
// all or nothing.

struct TImportOptions {
    bool Replace = false;    // films go to the slots their Number names
    bool Truncate = false;   // texts are cut to their fields as the window's store cuts
    bool Strict = false;     // a poster name without its file is refused, not told
    bool Duplicates = false; // films already in the catalogue or in FILE are imported again
    QString Pictures;        // the folder of the picture files and of poster files to copy
    QString Folder;          // the catalogue folder, whose poster files a film may name
    TLinksOut Links = TLinksOut::Refuse; // --follow-links
};

// A film checked and ready to store; Poster holds the poster made from its
// picture file, if it names one (else it is empty).
struct TImportFilm {
    TFilmEntry Entry;
    TJPEGImage Poster;
    QString PosterSource; // a poster file in Pictures to copy into the catalogue
};

// The films of an export's text (JSON when it starts with "{" or "[", else
// CSV), reading no further than the room for films.
std::vector<TFilmEntry> ReadImportFile(const QByteArray& text, std::vector<TEntryError>& errors,
                                       TFilmRoom room = {});

// The room an import has: without Replace the free slots, with it the whole
// table.
TFilmRoom ImportRoom(const TCatalogue& catalogue, const TImportOptions& options);

// Checks every film against the fields of the record and the loaded tables
// (with Replace, every Number must name a film or the next free slot; a hash
// is empty or 40 hexadecimal characters; a value with the shape a
// spreadsheet gives is told so), and
// makes the posters of the picture files, stepping `progress` once for each.
// Appends every problem to `errors`, and to `warnings` a poster name whose
// file is neither in the catalogue nor in Pictures (to `errors` with Strict).
std::vector<TImportFilm> CheckImport(const TCatalogue& catalogue, std::vector<TFilmEntry> entries,
                                     const TImportOptions& options,
                                     std::vector<TEntryError>& errors,
                                     TProgress* progress = nullptr,
                                     std::vector<TEntryError>* warnings = nullptr);

// Writes the posters into FOLDER/base/posters under new names, copies the
// poster files of PosterSource there under their names (a file already there
// stays) and stores the films into the tables; returns the poster files written. On an error those
// files are removed, the tables are as they were before, and the error is
// raised again.
QStringList StoreImport(TCatalogue& catalogue, const QString& folder,
                        std::vector<TImportFilm>& films, const TImportOptions& options);

QString ImportHelp();
int RunImport(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
