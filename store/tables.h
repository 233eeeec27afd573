// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/compaction.h"
#include "store/descriptionrefs.h"
#include "store/filmremoval.h"
#include "store/filmstore.h"
#include "store/pendingposters.h"
#include "store/poster.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The program's catalogue: one TCatalogue for the callers that hold none of
// their own yet, under the names the forms have always used. The store's own
// sources never include this header, so the store works only on the catalogue
// it is given; each function here is its namesake over ProgramCatalogue().
TCatalogue& ProgramCatalogue();

extern TFilmRecord (&Films)[MaxFilms + 1];
extern TDescriptionRow (&DescriptionRows)[MaxDescriptionRows + 1];
extern TDescriptionLine (&DescriptionLines)[MaxDescriptionLines + 1];
extern std::uint16_t& NextFilm;
extern std::uint16_t& NextDescriptionRow;
extern std::uint16_t& NextDescriptionLine;
extern bool& CatalogueLoadFailed;

const TFilmRecord& FilmEntry(unsigned n);
const TDescriptionRow& DescriptionRowEntry(unsigned n);
const TDescriptionLine& DescriptionLineEntry(unsigned n);

// Back to the start state: every entry all zero, every counter 1, no failed load.
void ResetCatalogue();

void LoadCatalogue(const QString& folder = QString(),
                   TCatalogueAccess access = TCatalogueAccess::ReadWrite,
                   TCatalogueUse use = TCatalogueUse::Opening);
bool SaveCatalogue(const QString& folder = QString(), const TReplaceQuestion& replaceChanged = {},
                   const std::vector<TPendingPoster>& newPosters = {},
                   const TFollowLinkOut& followLinkOut = {});
void RequireCatalogueWhole();
const std::vector<TOverfullFile>& CatalogueOverfullFiles();
const TRecoveryNotes& CatalogueRecoveryNotes();

std::uint16_t FilmSlotFor(int selected);
void CheckFilmRoom(std::uint16_t slot, const TFilmFields& film);
void CheckNewFilmsRoom(const std::vector<TFilmFields>& films);
std::uint16_t PutFilm(int slot, const TFilmFields& film);
void PutNewFilms(const std::vector<TFilmFields>& films);
void PutDescriptionLine(std::uint16_t line, QByteArrayView text);
TFilmFields ReadFilm(unsigned n);

bool DeleteFilm(unsigned n);
bool DeleteFilms(std::vector<unsigned> numbers);
TCompactCounts CompactDescriptions(bool dryRun, unsigned replacedFilm = 0);

TFilmDescription DescriptionOf(const TFilmRecord& film);
TReferences ReferencedEntries();
int UsedFilms();
int UsedDescriptionRows();
int UsedDescriptionLines();

void SetPosterFileRule(TPosterFileRule rule);
void LetRecoveryFindPosters();
void NotePendingPosters(const QString& folder, const std::vector<TPendingPoster>& posters);
void ForgetPendingPosters(const QString& folder);
void ClearPendingPosters(const QString& folder);
TRecoveryNotes RemoveLeftoverPosters(const QString& folder, const std::string& filmsFile);
QString SaveNewPoster(const TJPEGImage& poster, const std::function<QString()>& drawName,
                      const QString& folder = QString());
void CopyNewPoster(const QString& source, QByteArrayView posterName,
                   const QString& folder = QString());
QString ImportPosterPicture(const QString& pictureFile, const QString& folder = QString());
