// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/cataloguefolder.h"
#include "store/saverecovery.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The note's text and its life: docs/store.md, "posters.pending".

// The posters made for a save that has not committed yet, noted in "base" so
// that a writer cut off before its commit leaves no poster file behind that no
// catalogue names. A writer holding the writer's lock notes each poster (its
// name, size and hash), flushed, before the poster file is made, or, for the
// posters the window made earlier, at the start of the save. The commit takes
// the note away. The recovery of the next writer removes a noted poster that
// no committed catalogue names and whose file holds the noted bytes (or none
// at all), then the note. The store knows no poster path: the rule that finds
// a poster's file is handed in from above.

class TCatalogue;

struct TPendingPoster {
    QByteArray Name; // as a film's PosterName holds it
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0; // ContentHash of the file's bytes
};

// The poster file of a name in a catalogue folder; none for a name that names
// no poster file.
using TPosterFileRule =
    std::function<std::optional<QString>(QByteArrayView name, const QString& folder)>;
// Lets the recovery of the catalogue find the noted posters; without a rule
// it leaves the note and every poster as they are.
void SetPosterFileRule(TCatalogue& catalogue, TPosterFileRule rule);

// The note a catalogue's writer keeps while it holds the writer's lock.
struct TOwnNote {
    QString Key;               // the canonical "base" folder
    std::uint64_t Holding = 0; // of the writer's lock, see CatalogueLockHolding
    std::vector<TPendingPoster> Posters;
};

// The entries of a note in `text`, as the recovery finds it in the file: false
// where it is not a whole note of ours.
bool ParsePendingPosters(std::string_view text, std::vector<TPendingPoster>& posters);

// The note entry of poster bytes about to be written under that name.
TPendingPoster PendingPosterOf(QByteArrayView name, QByteArrayView bytes);

// Adds the posters to the catalogue's own note in the folder and makes it
// durable before it returns. Only for a process that holds the writer's lock:
// a note left from before (one the recovery could not read) is replaced.
// EInOutError.
void NotePendingPosters(TCatalogue& catalogue, const QString& folder,
                        const std::vector<TPendingPoster>& posters);

// Takes the catalogue's own note in the folder away (its save failed and the
// edits that name the posters live on); a note of another writer stays.
void ForgetPendingPosters(TCatalogue& catalogue, const QString& folder);

// After a commit, under the writer's lock: the note goes, this process's or
// one left over that the recovery could not read or leaves for a folder that
// is a link; the posters stay.
void ClearPendingPosters(TCatalogue& catalogue, const QString& folder);

// The recovery's part, under the writer's lock, after the catalogue files are
// whole again: takes away the leftover note of a writer that ended before
// its commit, with every noted poster that the films file `filmsFile` does
// not name and whose file holds the noted bytes or is empty. This process's
// own note stays, and so does every note while a save's record is still in
// "base" (the catalogue that names the posters is not settled). Returns a note
// for the author (PostersKept) where the note could not be read, or
// (PostersLeft) where a noted poster lies in a folder that is a link; then
// nothing is removed. A noted name that is a link, or a file larger than a
// picture may be, is no poster this program made and stays. Each poster file
// is read at most once, however many entries name it. A poster that cannot
// be removed keeps the note for the next writer.
TRecoveryNotes RemoveLeftoverPosters(const TCatalogue& catalogue, const QString& folder,
                                     const std::string& filmsFile);
