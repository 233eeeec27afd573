// SPDX-License-Identifier: GPL-3.0-or-later
#include "pendingposters.h"

#include "store/catalogue.h"
#include "store/cataloguelock.h"
#include "store/filecalls.h"
#include "store/ioerror.h"
#include "store/records.h"
#include "store/saverecord.h"
#include "toolkit/core/filenames.h"
#include "toolkit/graphics/jpegimage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

// A few lines of text, as the save's records are: a heading, one line per
// poster (its name percent-encoded, its size, its hash) and a closing line
// that a note cut off while it was written lacks.
const char* const NoteHeading = "Zarvesta pending posters 1";
const char* const NoteEnd = "end";
// A catalogue holds at most 1024 films; a note far longer is no note of ours.
constexpr std::size_t NoteLimit = 1 << 20;

std::string NotePath(const QString& folder) {
    return TCatalogueFolder(folder).PendingPostersFile();
}

std::string BasePath(const QString& folder) {
    return TCatalogueFolder(folder).BaseFile();
}

QString KeyOf(const QString& folder) {
    return TCatalogueFolder(folder).Key();
}

// Only a holder of the writer's lock has a note of its own: once the lock is
// given up, what it left is a leftover for the next writer.
bool IsOwnNote(const TCatalogue& catalogue, const QString& folder) {
    const std::optional<TOwnNote>& own = catalogue.OwnNote;
    return own && own->Key == KeyOf(folder) && own->Holding != 0 &&
           own->Holding == CatalogueLockHolding(folder);
}

// The bytes of a PosterName field that name the file.
constexpr qsizetype PosterNameBytes = sizeof(decltype(TFilmRecord::PosterName)::Chars);

std::string NoteText(const std::vector<TPendingPoster>& posters) {
    std::string text = std::string(NoteHeading) + "\n";
    for (const TPendingPoster& poster : posters) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, " %" PRIu64 " %016" PRIx64 "\n", poster.Size,
                      poster.Hash);
        text += poster.Name.toPercentEncoding().toStdString() + numbers;
    }
    return text + NoteEnd + "\n";
}

bool ParseLine(const std::string& line, TPendingPoster& poster) {
    std::istringstream in(line);
    std::string name;
    std::string rest;
    in >> name >> poster.Size >> std::hex >> poster.Hash;
    poster.Name = QByteArray::fromPercentEncoding(QByteArray::fromStdString(name));
    return !in.fail() && !poster.Name.isEmpty() && !(in >> rest);
}

bool ParseNote(std::string_view text, std::vector<TPendingPoster>& posters) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() < 2 || lines.front() != NoteHeading || lines.back() != NoteEnd ||
        text.back() != '\n')
        return false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        TPendingPoster poster;
        if (!ParseLine(lines[i], poster))
            return false;
        posters.push_back(poster);
    }
    return true;
}

enum class TNoteState { Absent, Unreadable, Read };

TNoteState ReadNote(const std::string& path, std::vector<TPendingPoster>& posters) {
    TFileInfo info;
    if (PathInfo(path.c_str(), info) != 0)
        return TNoteState::Absent;
    TOpenFile input;
    std::string text(NoteLimit, '\0');
    std::size_t got = 0;
    if (!info.Regular || OpenReadOnly(path.c_str(), input.fd) != 0 ||
        ReadFully(input.fd, text.data(), text.size(), got) != 0 || got == text.size())
        return TNoteState::Unreadable;
    text.resize(got);
    return ParsePendingPosters(text, posters) ? TNoteState::Read : TNoteState::Unreadable;
}

// The note takes its name whole, beside the old one, so that a cut never
// leaves a note that has lost posters it named before.
int WriteNote(const QString& folder, const std::vector<TPendingPoster>& posters) {
    const std::string path = NotePath(folder);
    const std::string temporary = path + ".new";
    UnlinkFile(temporary.c_str());
    const std::string text = NoteText(posters);
    TOpenFile output;
    if (const int err = CreateTruncated(temporary.c_str(), output.fd); err != 0)
        return err;
    if (const int err = WriteFully(output.fd, text.data(), text.size()); err != 0)
        return err;
    if (const int err = SyncFile(output.fd); err != 0)
        return err;
    if (const int err = output.Close(); err != 0)
        return err;
    // Where a rename cannot replace (Windows) the old note goes first.
    if (RenameFile(temporary.c_str(), path.c_str()) != 0) {
        UnlinkFile(path.c_str());
        if (const int err = RenameFile(temporary.c_str(), path.c_str()); err != 0)
            return err;
    }
    return SyncFolder(BasePath(folder).c_str());
}

void RemoveNote(const QString& folder) {
    if (UnlinkFile(NotePath(folder).c_str()) == 0)
        SyncFolder(BasePath(folder).c_str());
}

// The poster names of the films in the file, each as its PosterName field holds it.
bool NamedPosters(const std::string& filmsFile, std::set<QByteArray>& names) {
    TOpenFile input;
    const int openError = OpenReadOnly(filmsFile.c_str(), input.fd);
    if (openError == ENOENT)
        return true;
    TFileInfo info;
    if (openError != 0 || FileInfo(input.fd, info) != 0 || !info.Regular)
        return false;
    // As far as a load reads: a film beyond the table (an overfull file, kept
    // whole by every save) may name any of them, so none is taken then.
    for (unsigned n = 1; n <= MaxFilms + 1; ++n) {
        TFilmRecord film;
        std::size_t got = 0;
        if (ReadFully(input.fd, &film, sizeof film, got) != 0)
            return false;
        if (got < sizeof film)
            return true;
        names.insert(TextOf(film.PosterName).toByteArray());
    }
    return false;
}

// Whether a save's record is in "base": which catalogue names the posters is
// then the next writer's recovery to settle first.
bool SaveRecordStands(const QString& folder) {
    TFileInfo info;
    const TCatalogueFolder catalogue(folder);
    return PathInfo(catalogue.SaveRecordFile().c_str(), info) == 0 ||
           PathInfo(catalogue.CommitRecordFile().c_str(), info) == 0;
}

// The noted posters that no committed catalogue names, by their file: one
// file may be named by many entries.
using TPosterFiles = std::map<std::string, std::vector<const TPendingPoster*>>;

TPosterFiles UnnamedPosterFiles(const TPosterFileRule& posterFileRule, const QString& folder,
                                const std::vector<TPendingPoster>& posters,
                                const std::set<QByteArray>& named) {
    TPosterFiles files;
    for (const TPendingPoster& poster : posters) {
        const std::optional<QString> file = posterFileRule(poster.Name, folder);
        if (file && !named.contains(poster.Name.left(PosterNameBytes)))
            files[EncodedFileName(*file)].push_back(&poster);
    }
    return files;
}

std::string FolderOfFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folders of the posters that are links: nothing is removed through one.
QStringList LinkedFolders(const TPosterFiles& files) {
    std::set<std::string> folders;
    for (const auto& [path, entries] : files)
        folders.insert(FolderOfFile(path));
    QStringList linked;
    for (const std::string& posterFolder : folders) {
        TFileInfo info;
        if (PathInfo(posterFolder.c_str(), info) == 0 && info.Link)
            linked << DecodedFileName(posterFolder);
    }
    return linked;
}

// A poster the note names goes where it is the writer's own by its bytes; an
// empty file holds nothing to lose. The file is read once for all its entries,
// and only where one of them has its size, which no poster the program made
// exceeds the picture limit by; a link of that name is never the program's.
// What a poster file holds, by its device and inode, once read: its size and
// hash, or none where it could not be read.
using THashedFiles = std::map<std::pair<std::uint64_t, std::uint64_t>,
                              std::optional<std::pair<std::uint64_t, std::uint64_t>>>;

bool MayRemovePoster(const std::string& path, const std::vector<const TPendingPoster*>& entries,
                     THashedFiles& hashedFiles) {
    TFileInfo info;
    if (PathInfo(path.c_str(), info) != 0 || !info.Regular)
        return false;
    if (info.Size == 0)
        return true;
    if (info.Size > static_cast<std::uint64_t>(kJPEGMaxFileBytes) ||
        std::none_of(entries.begin(), entries.end(),
                     [&](const TPendingPoster* poster) { return poster->Size == info.Size; }))
        return false;
    // Another name of a file already read (a hard link) is not read again.
    const std::pair key{info.Device, info.Inode};
    auto known = hashedFiles.find(key);
    if (known == hashedFiles.end()) {
        TOpenFile input;
        TFileInfo opened;
        std::uint64_t size = 0;
        std::uint64_t hash = 0;
        const bool read = OpenReadOnly(path.c_str(), input.fd) == 0 &&
                          FileInfo(input.fd, opened) == 0 && opened.Regular &&
                          HashOpenFile(input.fd, size, hash, info.Size + 1) == 0;
        known = hashedFiles.emplace(key, read ? std::optional(std::pair{size, hash}) : std::nullopt)
                    .first;
    }
    const auto& content = known->second;
    return content &&
           std::any_of(entries.begin(), entries.end(), [&](const TPendingPoster* poster) {
               return poster->Size == content->first && poster->Hash == content->second;
           });
}

} // namespace

void SetPosterFileRule(TCatalogue& catalogue, TPosterFileRule rule) {
    catalogue.PosterFileRule = std::move(rule);
}

bool ParsePendingPosters(std::string_view text, std::vector<TPendingPoster>& posters) {
    posters.clear();
    return ParseNote(text, posters);
}

TPendingPoster PendingPosterOf(QByteArrayView name, QByteArrayView bytes) {
    return {name.toByteArray(), static_cast<std::uint64_t>(bytes.size()),
            ContentHash(bytes.data(), static_cast<std::size_t>(bytes.size()))};
}

void NotePendingPosters(TCatalogue& catalogue, const QString& folder,
                        const std::vector<TPendingPoster>& posters) {
    std::optional<TOwnNote>& own = catalogue.OwnNote;
    if (!IsOwnNote(catalogue, folder))
        own = TOwnNote{KeyOf(folder), CatalogueLockHolding(folder), {}};
    own->Posters.insert(own->Posters.end(), posters.begin(), posters.end());
    if (const int err = WriteNote(folder, own->Posters); err != 0)
        RaiseErrnoInOutError(err, false, NotePath(folder), true);
}

void ForgetPendingPosters(TCatalogue& catalogue, const QString& folder) {
    if (!IsOwnNote(catalogue, folder))
        return;
    catalogue.OwnNote.reset();
    RemoveNote(folder);
}

void ClearPendingPosters(TCatalogue& catalogue, const QString& folder) {
    std::vector<TPendingPoster> posters;
    const bool own = IsOwnNote(catalogue, folder);
    const TNoteState state = own ? TNoteState::Read : ReadNote(NotePath(folder), posters);
    // A leftover that no recovery will act on: no later writer would take it away.
    const TPosterFileRule& rule = catalogue.PosterFileRule;
    const bool leftForLink =
        state == TNoteState::Read && !own && rule &&
        !LinkedFolders(UnnamedPosterFiles(rule, folder, posters, {})).isEmpty();
    if (own || state == TNoteState::Unreadable || leftForLink)
        RemoveNote(folder);
    if (own)
        catalogue.OwnNote.reset();
}

TRecoveryNotes RemoveLeftoverPosters(const TCatalogue& catalogue, const QString& folder,
                                     const std::string& filmsFile) {
    const std::string note = NotePath(folder);
    // A note cut off before it took its name is one of ours that stands for nothing.
    UnlinkFile((note + ".new").c_str());
    std::vector<TPendingPoster> posters;
    std::set<QByteArray> named;
    const TNoteState state = ReadNote(note, posters);
    if (state == TNoteState::Absent || IsOwnNote(catalogue, folder) || !catalogue.PosterFileRule ||
        SaveRecordStands(folder))
        return {};
    const QString noteName = DecodedFileName(note);
    if (state == TNoteState::Unreadable)
        return {TRecoveryNote{TRecoveryNote::TKind::PostersKept, noteName, QString(), {}}};
    // A films file that cannot be read is the load's to report; the note waits.
    if (!NamedPosters(filmsFile, named))
        return {};
    const TPosterFiles files = UnnamedPosterFiles(catalogue.PosterFileRule, folder, posters, named);
    if (const QStringList linked = LinkedFolders(files); !linked.isEmpty())
        return {TRecoveryNote{TRecoveryNote::TKind::PostersLeft, noteName, QString(), linked}};
    std::set<std::string> folders;
    THashedFiles hashedFiles;
    for (const auto& [path, entries] : files) {
        if (!MayRemovePoster(path, entries, hashedFiles))
            continue;
        // A poster that cannot be removed now keeps the note for the next writer.
        if (UnlinkFile(path.c_str()) != 0)
            return {};
        folders.insert(FolderOfFile(path));
    }
    // The posters' removal is durable before the note that proves them ours goes.
    for (const std::string& posterFolder : folders)
        SyncFolder(posterFolder.c_str());
    RemoveNote(folder);
    return {};
}
