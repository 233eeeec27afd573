// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables.h"

namespace {
// The names below are bound to it before any static object is made (an
// address is a constant), so that other static tables may take them.
TCatalogue TheProgramCatalogue;
} // namespace

// This hands out the object itself and not a copy, so a caller that passes it to the store's
// functions and one that uses the global names below change the same entries.
TCatalogue& ProgramCatalogue() {
    return TheProgramCatalogue;
}

// A reference to the whole array keeps its length in the type: the indexes run from 0 to MaxFilms.
// References cannot be bound anew, so these names stay with this one object for the whole run, and
// an assignment through them writes into the catalogue.
TFilmRecord (&Films)[MaxFilms + 1] = TheProgramCatalogue.Films;
TDescriptionRow (&DescriptionRows)[MaxDescriptionRows + 1] = TheProgramCatalogue.DescriptionRows;
TDescriptionLine (&DescriptionLines)[MaxDescriptionLines + 1] =
    TheProgramCatalogue.DescriptionLines;
// The counters are references too: NextFilm = 5 sets the catalogue's own counter. A plain variable
// here would be a copy that drifts from the tables as soon as the store adds an entry.
std::uint16_t& NextFilm = TheProgramCatalogue.NextFilm;
std::uint16_t& NextDescriptionRow = TheProgramCatalogue.NextDescriptionRow;
std::uint16_t& NextDescriptionLine = TheProgramCatalogue.NextDescriptionLine;
bool& CatalogueLoadFailed = TheProgramCatalogue.CatalogueLoadFailed;

// The member's reference is passed on without a copy, and n goes to it unchecked here.
const TFilmRecord& FilmEntry(unsigned n) {
    return TheProgramCatalogue.FilmEntry(n);
}
const TDescriptionRow& DescriptionRowEntry(unsigned n) {
    return TheProgramCatalogue.DescriptionRowEntry(n);
}
const TDescriptionLine& DescriptionLineEntry(unsigned n) {
    return TheProgramCatalogue.DescriptionLineEntry(n);
}

// The tables are reset in place. The references above stay valid because the object remains the
// same one.
void ResetCatalogue() {
    TheProgramCatalogue.ResetTables();
}

// The catalogue as first argument is what picks the store's overload. Without it the call would
// still compile, but would match this very function and recurse without end; the same holds for
// the other wrappers that share a name with a store function.
void LoadCatalogue(const QString& folder, TCatalogueAccess access, TCatalogueUse use) {
    LoadCatalogue(TheProgramCatalogue, folder, access, use);
}
// The default arguments stand in the header alone, since repeating them in this definition would
// not compile. The store's answer goes back unchanged.
bool SaveCatalogue(const QString& folder, const TReplaceQuestion& replaceChanged,
                   const std::vector<TPendingPoster>& newPosters,
                   const TFollowLinkOut& followLinkOut) {
    return SaveCatalogue(TheProgramCatalogue, folder, replaceChanged, newPosters, followLinkOut);
}
void RequireCatalogueWhole() {
    RequireCatalogueWhole(TheProgramCatalogue);
}
const std::vector<TOverfullFile>& CatalogueOverfullFiles() {
    return CatalogueOverfullFiles(TheProgramCatalogue);
}
const TRecoveryNotes& CatalogueRecoveryNotes() {
    return CatalogueRecoveryNotes(TheProgramCatalogue);
}

std::uint16_t FilmSlotFor(int selected) {
    return FilmSlotFor(TheProgramCatalogue, selected);
}
void CheckFilmRoom(std::uint16_t slot, const TFilmFields& film) {
    CheckFilmRoom(TheProgramCatalogue, slot, film);
}
void CheckNewFilmsRoom(const std::vector<TFilmFields>& films) {
    CheckNewFilmsRoom(TheProgramCatalogue, films);
}
// The slot is an int here but a std::uint16_t in CheckFilmRoom, where -1 would arrive as 65535. A
// slot from FilmSlotFor fits both.
std::uint16_t PutFilm(int slot, const TFilmFields& film) {
    return PutFilm(TheProgramCatalogue, slot, film);
}
void PutNewFilms(const std::vector<TFilmFields>& films) {
    PutNewFilms(TheProgramCatalogue, films);
}
void PutDescriptionLine(std::uint16_t line, QByteArrayView text) {
    PutDescriptionLine(TheProgramCatalogue, line, text);
}
TFilmFields ReadFilm(unsigned n) {
    return ReadFilm(TheProgramCatalogue, n);
}

bool DeleteFilm(unsigned n) {
    return DeleteFilm(TheProgramCatalogue, n);
}
// The list is taken by value and moved on, so the caller's own vector keeps its contents unless
// the caller moves it in. It must not be read here after the move.
bool DeleteFilms(std::vector<unsigned> numbers) {
    return DeleteFilms(TheProgramCatalogue, std::move(numbers));
}
TCompactCounts CompactDescriptions(bool dryRun, unsigned replacedFilm) {
    return CompactDescriptions(TheProgramCatalogue, dryRun, replacedFilm);
}

// The record is looked up against the program's catalogue, whichever catalogue it was taken from,
// so pass records that belong to this one.
TFilmDescription DescriptionOf(const TFilmRecord& film) {
    return DescriptionOf(TheProgramCatalogue, film);
}
TReferences ReferencedEntries() {
    return ReferencedEntries(TheProgramCatalogue);
}
int UsedFilms() {
    return UsedFilms(TheProgramCatalogue);
}
int UsedDescriptionRows() {
    return UsedDescriptionRows(TheProgramCatalogue);
}
int UsedDescriptionLines() {
    return UsedDescriptionLines(TheProgramCatalogue);
}

// Moving the rule on spares a second copy of whatever it owns.
void SetPosterFileRule(TPosterFileRule rule) {
    SetPosterFileRule(TheProgramCatalogue, std::move(rule));
}
void LetRecoveryFindPosters() {
    LetRecoveryFindPosters(TheProgramCatalogue);
}
// The folder has no default in this function or in the three after it, unlike in the poster
// functions further down, so the caller has to name it.
void NotePendingPosters(const QString& folder, const std::vector<TPendingPoster>& posters) {
    NotePendingPosters(TheProgramCatalogue, folder, posters);
}
void ForgetPendingPosters(const QString& folder) {
    ForgetPendingPosters(TheProgramCatalogue, folder);
}
void ClearPendingPosters(const QString& folder) {
    ClearPendingPosters(TheProgramCatalogue, folder);
}
TRecoveryNotes RemoveLeftoverPosters(const QString& folder, const std::string& filmsFile) {
    return RemoveLeftoverPosters(TheProgramCatalogue, folder, filmsFile);
}
QString SaveNewPoster(const TJPEGImage& poster, const std::function<QString()>& drawName,
                      const QString& folder) {
    return SaveNewPoster(TheProgramCatalogue, poster, drawName, folder);
}
void CopyNewPoster(const QString& source, QByteArrayView posterName, const QString& folder) {
    CopyNewPoster(TheProgramCatalogue, source, posterName, folder);
}
QString ImportPosterPicture(const QString& pictureFile, const QString& folder) {
    return ImportPosterPicture(TheProgramCatalogue, pictureFile, folder);
}
