// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguesnapshot.h"

#include "tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

// Copies the global catalogue tables, their next-entry counters and the load-failed flag into one
// heap block on construction, and writes them back over the globals on Restore. Both directions
// take their length from the source range, so these arrays and the global ones must have equal
// extents, entry 0 included.
struct TCatalogueSnapshot::TTables {
    TFilmRecord Films[MaxFilms + 1];
    TDescriptionRow Rows[MaxDescriptionRows + 1];
    TDescriptionLine Lines[MaxDescriptionLines + 1];
    std::uint16_t NextFilm, NextRow, NextLine;
    bool LoadFailed;
};

TCatalogueSnapshot::TCatalogueSnapshot() : tables_(std::make_unique<TTables>()) {
    std::copy(std::begin(Films), std::end(Films), tables_->Films);
    std::copy(std::begin(DescriptionRows), std::end(DescriptionRows), tables_->Rows);
    std::copy(std::begin(DescriptionLines), std::end(DescriptionLines), tables_->Lines);
    tables_->NextFilm = NextFilm;
    tables_->NextRow = NextDescriptionRow;
    tables_->NextLine = NextDescriptionLine;
    tables_->LoadFailed = CatalogueLoadFailed;
}

// Defaulted here because the header only declares TTables, and unique_ptr needs the complete type
// to delete it.
TCatalogueSnapshot::~TCatalogueSnapshot() = default;

// Leaves the copy itself unchanged, so it can be put back again.
void TCatalogueSnapshot::Restore() const {
    std::copy(std::begin(tables_->Films), std::end(tables_->Films), Films);
    std::copy(std::begin(tables_->Rows), std::end(tables_->Rows), DescriptionRows);
    std::copy(std::begin(tables_->Lines), std::end(tables_->Lines), DescriptionLines);
    NextFilm = tables_->NextFilm;
    NextDescriptionRow = tables_->NextRow;
    NextDescriptionLine = tables_->NextLine;
    CatalogueLoadFailed = tables_->LoadFailed;
}
