// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "demofilms.h"
#include "toolcatalogue.h"

#include "store/catalogue.h"

#include <QString>

#include <cstdint>
#include <vector>

// The demo catalogue on disk: FOLDER/base with the three catalogue files and
// FOLDER/base/posters with a poster for every film.

// The first catalogue file found in the folder (records, description rows,
// description lines), or an empty text when it holds none.
QString ExistingCatalogueFile(const QString& folder);

// Stores the films as new films from NextFilm on, as the editor stores a film
// (PutNewFilms): each film, a description row and its lines. The store's
// Exception, with nothing written, when they do not fit the tables.
void StoreDemoFilms(TCatalogue& catalogue, const std::vector<TDemoFilm>& films);

// Makes the films of the seed and writes their posters and then the catalogue
// into the folder, creating FOLDER/base/posters. A folder that already holds
// a catalogue file is refused with an Exception, and no poster file that exists
// is replaced: its film draws another name. Errors are those of
// toolkit/core/exception.h; the catalogue files are written last, so a failure leaves
// no catalogue behind (posters written before it stay).
// A catalogue file that is a symbolic link out of the folder (a dangling one
// passes for no file) is refused before any poster is written, unless `links`
// follows it.
void WriteDemoCatalogue(TCatalogue& catalogue, const QString& folder, int films, std::uint64_t seed,
                        TLinksOut links = TLinksOut::Refuse);
