// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filmformat.h"
#include "toolio.h"

#include "toolkit/graphics/jpegimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// zarvesta-catalogue import FOLDER FILE: films from an export into the catalogue,
// all or nothing.

struct TImportOptions {
    bool Replace = false;  // films go to the slots their Number names
    bool Truncate = false; // texts are cut to their fields as the window's store cuts
    QString Pictures;      // the folder that picture files are named in
};

// A film checked and ready to store; Poster holds the poster made from its
// picture file, if it names one (else it is empty).
struct TImportFilm {
    TFilmEntry Entry;
    TJPEGImage Poster;
};

// The films of an export's text (JSON when it starts with "{" or "[", else
// CSV), reading no further than the room for films.
std::vector<TFilmEntry> ReadImportFile(const QByteArray& text, std::vector<TEntryError>& errors,
                                       TFilmRoom room = {});

// The room an import has: without Replace the free slots, with it the whole
// table.
TFilmRoom ImportRoom(const TImportOptions& options);

// Checks every film against the fields of the record and the loaded tables
// (with Replace, every Number must name a film or the next free slot), and
// makes the posters of the picture files, stepping `progress` once for each.
// Appends every problem to `errors`.
std::vector<TImportFilm> CheckImport(std::vector<TFilmEntry> entries, const TImportOptions& options,
                                     std::vector<TEntryError>& errors,
                                     TProgress* progress = nullptr);

// Writes the posters into FOLDER/base/posters under new names and stores the
// films into the tables; returns the poster files written. On an error those
// files are removed, the tables are as they were before, and the error is
// raised again.
QStringList StoreImport(const QString& folder, std::vector<TImportFilm>& films,
                        const TImportOptions& options);

QString ImportHelp();
int RunImport(const QStringList& args, TToolIo& io);
