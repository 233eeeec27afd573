// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/filmstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

// Bytes that differ from entry to entry and from byte to byte, so that a
// misplaced, dropped or altered byte shows in a comparison.
QByteArray PatternBytes(int size, int seed);

// n entries of the given size, entry k (from 1) made of PatternBytes(size, k + seed).
QByteArray PatternEntries(int entrySize, int count, int seed = 0);

// "ok", or "<code>: <message>" of the EInOutError that the action raised.
QString Outcome(const std::function<void()>& action);

// Adds a film after the last one, with a fresh description row of one new
// line, to the catalogue given or the program's.
void AppendFilm(TCatalogue& catalogue, const char* title, const char* line);
void AppendFilm(const char* title, const char* line);

// Every film of the tables as it reads; and the films of the catalogue in a
// folder, loaded first; of the catalogue given or the program's.
std::vector<TFilmFields> StoredFilms(const TCatalogue& catalogue);
std::vector<TFilmFields> StoredFilms();
std::vector<TFilmFields> FilmsLoadedFrom(TCatalogue& catalogue, const QString& folder);
std::vector<TFilmFields> FilmsLoadedFrom(const QString& folder);

// The counters as "NextFilm NextDescriptionRow NextDescriptionLine", of the
// program's catalogue or of the one given.
QString Counters();
QString Counters(const TCatalogue& catalogue);

// Runs the action in a forked child and returns the text it returned. With asNobody
// a child of root first becomes the user nobody, since root passes every
// permission check; the folders it needs must be open to everyone. With a
// bound the child is killed once it has run that long, and the text is "hung".
QString RunInChild(const std::function<QString()>& action, bool asNobody,
                   int boundMilliseconds = -1);

// A child of this process holding the catalogue's locks in `folder`, then
// stopped (SIGSTOP) until the object goes, when it is killed: a writer stopped
// while it renames files (a recovery or a commit: the writer's lock and the
// renaming lock), or a reader stopped while it reads (the readers' lock). A
// writer's name, where given, is what its lock file says of it. Nothing on
// systems without fork.
class TStoppedHolder {
public:
    TStoppedHolder(const QString& folder, bool writer, const QString& writerName = QString());
    ~TStoppedHolder();
    TStoppedHolder(const TStoppedHolder&) = delete;
    TStoppedHolder& operator=(const TStoppedHolder&) = delete;
    bool Stopped() const { return stopped_; }
    long long Pid() const { return child_; }

private:
    long long child_ = -1;
    bool stopped_ = false;
};

// The names in a folder of the working folder, sorted; the writers' lock file,
// which stays in "base" between saves, is left out.
QStringList FolderEntries(const QString& relative);

// Readable failure messages for Qt's strings.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);
