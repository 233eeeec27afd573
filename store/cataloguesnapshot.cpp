// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguesnapshot.h"

#include "store/catalogue.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

// Copies the catalogue's three tables, counters and load flag into one heap block on construction,
// and Restore writes them all back. Whole arrays are copied both ways, entry 0 and unused entries
// included, so each array here must match the size of its counterpart. The catalogue is held by
// reference and must outlive the snapshot.
struct TCatalogueSnapshot::TTables {
    TFilmRecord Films[MaxFilms + 1];
    TDescriptionRow Rows[MaxDescriptionRows + 1];
    TDescriptionLine Lines[MaxDescriptionLines + 1];
    std::uint16_t NextFilm, NextRow, NextLine;
    bool LoadFailed;
};

TCatalogueSnapshot::TCatalogueSnapshot(TCatalogue& catalogue)
    : catalogue_(catalogue), tables_(std::make_unique<TTables>()) {
    std::copy(std::begin(catalogue.Films), std::end(catalogue.Films), tables_->Films);
    std::copy(std::begin(catalogue.DescriptionRows), std::end(catalogue.DescriptionRows),
              tables_->Rows);
    std::copy(std::begin(catalogue.DescriptionLines), std::end(catalogue.DescriptionLines),
              tables_->Lines);
    tables_->NextFilm = catalogue.NextFilm;
    tables_->NextRow = catalogue.NextDescriptionRow;
    tables_->NextLine = catalogue.NextDescriptionLine;
    tables_->LoadFailed = catalogue.CatalogueLoadFailed;
}

// Defined here, where TTables is complete: the unique_ptr cannot delete a type that is only
// declared in the header.
TCatalogueSnapshot::~TCatalogueSnapshot() = default;

// The copy is only read, so it can be put back more than once.
void TCatalogueSnapshot::Restore() const {
    std::copy(std::begin(tables_->Films), std::end(tables_->Films), catalogue_.Films);
    std::copy(std::begin(tables_->Rows), std::end(tables_->Rows), catalogue_.DescriptionRows);
    std::copy(std::begin(tables_->Lines), std::end(tables_->Lines), catalogue_.DescriptionLines);
    catalogue_.NextFilm = tables_->NextFilm;
    catalogue_.NextDescriptionRow = tables_->NextRow;
    catalogue_.NextDescriptionLine = tables_->NextLine;
    catalogue_.CatalogueLoadFailed = tables_->LoadFailed;
}
