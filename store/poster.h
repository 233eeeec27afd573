// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/cataloguefolder.h"
#include "store/pendingposters.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class TBitmap;
class TJPEGImage;

// The poster rules in one place: where a film's poster file lies, how a new
// poster name is drawn, what a poster file is (180 x 250 pixels, JPEG at
// quality 70) and how one is written without replacing another film's.
//
// `folder` is always the catalogue folder, the one that holds "base"; an empty
// folder is the working folder, whose paths stay relative.

// The poster folder's name and the longest poster name: store/cataloguefolder.h.
// The characters of a drawn name: valid in a file name everywhere.
inline constexpr std::string_view PosterNameAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
// Every poster file the program writes.
inline constexpr int PosterWidth = 180;
inline constexpr int PosterHeight = 250;
inline constexpr int PosterQuality = 70;

// The folder that holds the posters: "base/posters" inside the catalogue folder.
QString PosterFolder(const QString& folder = QString());

// "base/posters/" + the name's first 10 windows-1251 bytes + ".jpg" inside the
// catalogue folder. An empty name means no poster. A name that is not a plain
// file name (a path separator, a NUL byte, "." or "..") names no poster either,
// so no file outside the poster folder is ever opened or written.
std::optional<QString> PosterPath(QByteArrayView posterName, const QString& folder = QString());

// Seeds the program's one generator of poster names from the system's entropy
// source, so that the names differ from run to run. Called once at start-up.
void Randomize();
// Seeds the generator with a fixed value, so that a test can repeat a sequence.
void RandomizeWithSeed(std::uint32_t seed);
// A new name of 10 characters from the program's generator, each drawn
// independently and uniformly from the 36 of PosterNameAlphabet. A draw before
// any seeding seeds from the entropy source first, so names never repeat a
// fixed sequence.
QString RandomPosterName();
// A name of 10 characters of PosterNameAlphabet from another source of draws:
// below(n) returns a number 0 .. n - 1, each equally likely.
QString PosterNameFromDraws(const std::function<int(int n)>& below);

// Makes the bitmap the poster of a picture: 180 x 250 pixels, the whole
// picture scaled into it by whole pixels, each direction on its own.
void DrawPosterOf(const TJPEGImage& picture, TBitmap& bitmap);
// The poster bitmap encoded as a poster file's JPEG stream, at quality 70.
// EJPEG on failure.
TJPEGImage EncodePoster(const TBitmap& bitmap);
// The encoded poster of a JPEG picture file, ready to write. EFOpenError or EJPEG.
TJPEGImage PosterOfPicture(const QString& pictureFile);

// Writes the encoded poster into the poster folder under a name that drawName
// gives, and returns that name. The file is only ever created, never replaced:
// a name that is taken belongs to another film's poster, so drawName is asked
// again, up to 16 times in all. The file and its folder are flushed to the
// disk before it returns; a write, flush or close that fails takes the file
// away again. A process that holds the writer's lock on the catalogue notes
// the poster first (NotePendingPosters), so that a save cut off before its
// commit takes it away again. EFCreateError, with the system's error, when the
// file cannot be created or written (no poster folder, a read-only folder,
// every name taken, a full disk); EInOutError when the note cannot be written;
// Exception when a drawn name is not a poster name.
QString SaveNewPoster(TCatalogue& catalogue, const TJPEGImage& poster,
                      const std::function<QString()>& drawName, const QString& folder = QString());

// Copies a poster file made elsewhere (the catalogue tool's import from a
// folder of posters) to the poster of that name, as SaveNewPoster writes one:
// only ever created, noted first under the writer's lock, flushed with its
// folder. EFOpenError when the source cannot be read; EFCreateError, with the
// system's words, when the file cannot be made (a file of that name already
// there included) or written; EInOutError when the note cannot be written.
void CopyNewPoster(TCatalogue& catalogue, const QString& source, QByteArrayView posterName,
                   const QString& folder = QString());

// Hands the poster path rule to the catalogue's recovery, which then takes
// away the posters of a save that was cut off before its commit. Called once
// for each catalogue a window or a subcommand loads.
void LetRecoveryFindPosters(TCatalogue& catalogue);

// The note entries of posters made earlier under these names, as their files
// hold them now; a name whose file cannot be read is left out.
std::vector<TPendingPoster> PostersToNote(const QStringList& names,
                                          const QString& folder = QString());

// The poster import: the JPEG file becomes a poster file under a new random
// name (RandomPosterName), which is returned. EFOpenError or EJPEG for a file
// that cannot be read or decoded, then the errors of SaveNewPoster; nothing is
// written unless the whole poster was made.
QString ImportPosterPicture(TCatalogue& catalogue, const QString& pictureFile,
                            const QString& folder = QString());
