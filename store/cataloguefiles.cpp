// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguefiles.h"

#include "store/catalogue.h"
#include "store/cataloguelock.h"
#include "store/filecalls.h"
#include "store/ioerror.h"
#include "store/lockpolicy.h"
#include "store/pendingposters.h"
#include "store/poster.h"
#include "store/saverecord.h"
#include "store/saverecovery.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/filenames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// One catalogue file and the kind of table it holds.
struct TCatalogueFile {
    const char* Path;
    std::size_t EntrySize;
    std::size_t Capacity;
};

const TCatalogueFile CatalogueFiles[] = {
    {FilmsFileName, sizeof(TFilmRecord), MaxFilms},
    {DescriptionRowsFileName, sizeof(TDescriptionRow), MaxDescriptionRows},
    {DescriptionLinesFileName, sizeof(TDescriptionLine), MaxDescriptionLines},
};

// The table of catalogue file i in a catalogue: its entry 1 and its counter.
struct TTable {
    char* FirstEntry;
    std::uint16_t* Counter;
};

TTable TableOf(TCatalogue& catalogue, int i) {
    switch (i) {
    case 0:
        return {reinterpret_cast<char*>(&catalogue.Films[1]), &catalogue.NextFilm};
    case 1:
        return {reinterpret_cast<char*>(&catalogue.DescriptionRows[1]),
                &catalogue.NextDescriptionRow};
    default:
        return {reinterpret_cast<char*>(&catalogue.DescriptionLines[1]),
                &catalogue.NextDescriptionLine};
    }
}

// What a load reads of a file at most: the table's capacity and one entry
// more, which tells that the file holds more than the table (its size alone
// is not trusted).
std::size_t ReadLimit(const TCatalogueFile& file) {
    return (file.Capacity + 1) * file.EntrySize;
}

// A file's fingerprint for the change check: its size, and the hash of what
// a load reads of it, so that a file of any size costs no more than a load.
void Fingerprint(const TFileInfo& info, const char* bytes, std::size_t size, TFileContents& seen) {
    seen = TFileContents{};
    seen.HadOld = true;
    seen.NewSize = info.Size;
    seen.NewHash = ContentHash(bytes, size);
}

// The files' fingerprints as they are now, in the New fields; a missing file
// (or no plain file) has HadOld false.
void TakeFingerprint(const TSaveLayout& layout, TFileContents (&files)[3]) {
    for (int i = 0; i < 3; ++i) {
        files[i] = TFileContents{};
        TOpenFile input;
        TFileInfo info;
        if (OpenReadOnly(layout.Files[i].Path.c_str(), input.fd) != 0 ||
            FileInfo(input.fd, info) != 0 || !info.Regular)
            continue;
        QByteArray buffer(static_cast<qsizetype>(ReadLimit(CatalogueFiles[i])), Qt::Uninitialized);
        std::size_t got = 0;
        const int readError = ReadFully(input.fd, buffer.data(), buffer.size(), got);
        Fingerprint(info, buffer.constData(), got, files[i]);
        // A file that cannot be read through matches nothing seen before.
        if (readError != 0)
            files[i].NewSize = UINT64_MAX;
    }
}

bool SameFiles(const TFileContents (&a)[3], const TFileContents (&b)[3]) {
    for (int i = 0; i < 3; ++i) {
        if (a[i].HadOld != b[i].HadOld || a[i].NewSize != b[i].NewSize ||
            a[i].NewHash != b[i].NewHash)
            return false;
    }
    return true;
}

// The writer's lock for one load or save, unless the caller holds it across
// more (see TLockFor for what each goes on without).
std::unique_ptr<TCatalogueLock> TakeOwnLock(const QString& folder, TLockFor purpose) {
    if (HoldsCatalogueLock(folder))
        return nullptr;
    return TakeWriterLock(folder, purpose);
}

// --- the load ---

// Fills the file's table; `seen` gets its fingerprint (HadOld false for no
// file), `overfull` whether it holds more whole entries than the table.
void LoadFile(const TCatalogueFile& file, const TTable& table, const std::string& path,
              TCatalogueAccess access, TFileContents& seen, bool& overfull) {
    seen = TFileContents{};
    overfull = false;
    // No file to read: the table stays empty.
    if (path.empty())
        return;
    TOpenFile input;
    const int openError = access == TCatalogueAccess::ReadOnly
                              ? OpenReadOnly(path.c_str(), input.fd)
                              : OpenReadWrite(path.c_str(), input.fd);
    // A missing file is an empty table; a folder of that name, or a "base" that is
    // not a folder, holds no file either.
    if (openError == ENOENT || openError == ENOTDIR || openError == EISDIR)
        return;
    if (openError != 0)
        RaiseErrnoInOutError(openError, false, path, access == TCatalogueAccess::ReadWrite);
    TFileInfo info;
    if (const int err = FileInfo(input.fd, info); err != 0)
        RaiseErrnoInOutError(err, false, path);
    if (!info.Regular) {
        // A folder opened for reading only holds no file, as for a read-write
        // open; a FIFO or a device is refused before it is read from.
#ifndef _WIN32
        if (S_ISDIR(info.Mode))
            return;
#endif
        RaiseErrnoInOutError(EACCES, false, path, access == TCatalogueAccess::ReadWrite);
    }

    // Read through a buffer so that a trailing part of an entry never reaches the
    // table: only whole entries are copied, and at most the table's capacity.
    // One entry more is read to tell a file that holds more.
    QByteArray buffer(static_cast<qsizetype>(ReadLimit(file)), Qt::Uninitialized);
    std::size_t got = 0;
    const int readError = ReadFully(input.fd, buffer.data(), buffer.size(), got);
    const std::size_t entries = std::min(got / file.EntrySize, file.Capacity);
    std::memcpy(table.FirstEntry, buffer.constData(), entries * file.EntrySize);
    *table.Counter = static_cast<std::uint16_t>(entries + 1);
    if (readError != 0)
        RaiseErrnoInOutError(readError, false, path);
    Fingerprint(info, buffer.constData(), got, seen);
    overfull = got == ReadLimit(file);
    if (const int closeError = input.Close(); closeError != 0)
        RaiseErrnoInOutError(closeError, false, path);
}

// --- the save ---
//
// A save moves the three files from one catalogue to the next together, so that
// a crash at any instant, of the process or of the machine, leaves either the
// whole old catalogue or the whole new one to the next load. The steps (the
// same numbers as docs/store.md), each flush finished before the next starts:
//   1. a save cut off before is recovered, the names the save writes are
//      checked, and the posters made earlier are noted;
//   2. each new file is written beside its old one (".tmp") and flushed;
//   3. the record of the save under way (old and new sizes and hashes) is
//      written and flushed, then "base" is flushed: from here on the recovery
//      can put the old files back;
//   4. each old file gets a second name (".bak"; moved there where links
//      fail), and the folders are flushed, so that no new file can be found
//      in its place while its old copy is not yet found under the backup name;
//   5. each new file takes its name, and the folders are flushed;
//   6. the commit record is written and flushed, then "base" is flushed: from
//      here on the recovery keeps the new files;
//   7. the old copies go and their folders are flushed, then the record of the
//      save under way, then the commit record, "base" flushed after each; then
//      the note of posters pending.
// A failure in the process before the commit record of step 6 is complete is
// undone at once the same way.

// One file of the save.
struct TSavePart {
    const TSaveNames* Names = nullptr;
    TFileContents* Contents = nullptr;
    const char* Data = nullptr;
    std::size_t Size = 0;
    // Beyond a link, the new file made without a name, until the record is written.
    TOpenFile* Unnamed = nullptr;
};

// The used part of a table: entries 1 .. counter - 1, never beyond the capacity.
std::size_t UsedBytes(const TCatalogueFile& file, const TTable& table) {
    const std::size_t counter = *table.Counter;
    const std::size_t used = counter == 0 ? 0 : std::min(counter - 1, file.Capacity);
    return used * file.EntrySize;
}

// Opens the old file as a rewrite in place would, so that one this user may not
// write stays as it is, and notes its content; no old file is no error. Only a
// plain file is opened: a FIFO or a device would hold the save up or be changed.
int OpenOldFile(const TSavePart& part, TOpenFile& old) {
    TFileInfo info;
    const int statError = PathInfo(part.Names->Target.c_str(), info);
    if (statError == ENOENT)
        return 0;
    if (statError != 0)
        return statError;
    if (!info.Regular)
        return EACCES;
    if (const int err = OpenReadWrite(part.Names->Target.c_str(), old.fd); err != 0)
        return err;
    if (const int err = FileInfo(old.fd, info); err != 0)
        return err;
    if (!info.Regular)
        return EACCES;
    part.Contents->HadOld = true;
    part.Contents->OldFile = IdentityOf(info);
    return HashOpenFile(old.fd, part.Contents->OldSize, part.Contents->OldHash);
}

int WriteAll(int fd, const char* data, std::size_t size, bool& shortWrite) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t written = 0;
        if (const int err = WriteSome(fd, data + done, size - done, written); err != 0)
            return err;
        if (written == 0) {
            shortWrite = true;
            return 0;
        }
        done += written;
    }
    return 0;
}

// Writes the part's temporary file (step 2); 0 or the errno value, with
// `creating` set when the failure came from the create.
int WriteTemporary(const TSavePart& part, bool& creating, bool& shortWrite) {
    TOpenFile old;
    if (const int err = OpenOldFile(part, old); err != 0)
        return err;
    part.Contents->NewSize = part.Size;
    part.Contents->NewHash = ContentHash(part.Data, part.Size);

    // A leftover of an interrupted save is replaced, never written through: a
    // link of that name may point at a file outside the catalogue.
    const TSaveNames& names = *part.Names;
    UnlinkFile(names.Temporary.c_str());
    creating = true;
    TOpenFile output;
    // Beyond a link the new file takes its name only once the record names it
    // by its identity (step 3), so that a save cut off before leaves there no
    // file that no record proves its own; where the system cannot make a file
    // without a name, it is made with one.
    const bool unnamed = names.Beyond && CreateUnnamed(names.Folder.c_str(), output.fd) == 0;
    if (!unnamed) {
        if (const int err = CreateTruncated(names.Temporary.c_str(), output.fd); err != 0)
            return err;
    }
    creating = false;
    // Beyond a link the record names the new file by its identity, which proves
    // it this save's to the recovery (see TFileIdentity).
    if (TFileInfo made; names.Beyond && FileInfo(output.fd, made) == 0)
        part.Contents->NewFile = IdentityOf(made);
    // Owner, group and access rights pass to the new file; where this user may
    // not give them, the save stops here, before any old file is touched.
    if (old.fd >= 0) {
        if (const int err = CopyAccessRights(old.fd, output.fd); err != 0)
            return err;
    }
    // A spare copy left at the backup name would later pass for this save's.
    if (const int err = UnlinkFile(names.Backup.c_str()); err != 0 && err != ENOENT)
        return err;
    if (const int err = WriteAll(output.fd, part.Data, part.Size, shortWrite);
        err != 0 || shortWrite)
        return err;
    if (const int err = SyncFile(output.fd); err != 0)
        return err;
    if (unnamed) {
        std::swap(part.Unnamed->fd, output.fd);
        return 0;
    }
    return output.Close();
}

// Keeps the old file under the backup name (step 4).
int KeepOldFile(const TSavePart& part) {
    const TSaveNames& names = *part.Names;
    if (!part.Contents->HadOld || LinkFile(names.Target.c_str(), names.Backup.c_str()) == 0)
        return 0;
    // Without links (FAT, Windows) the old file steps aside until the new one is in.
    return RenameFile(names.Target.c_str(), names.Backup.c_str());
}

// A record written and flushed, and its name made durable.
int WriteRecord(const TSaveLayout& layout, const std::string& path, const TSaveRecord& record) {
    if (const int err = WriteSaveRecord(path, record); err != 0)
        return err;
    return SyncFolder(layout.Base.c_str());
}

// Steps 3 to 6; 0 once the commit record is durable.
int ReplaceFiles(const TSaveLayout& layout, const TSavePart (&parts)[3],
                 const TSaveRecord& record) {
    if (const int err = WriteRecord(layout, layout.Begun, record); err != 0)
        return err;
    // The new files beyond a link get their names now that the record proves
    // them the save's; the flush of the folders below makes them durable.
    for (const TSavePart& part : parts) {
        if (part.Unnamed->fd < 0)
            continue;
        if (const int err = NameUnnamed(part.Unnamed->fd, part.Names->Temporary.c_str()); err != 0)
            return err;
        if (const int err = part.Unnamed->Close(); err != 0)
            return err;
    }
    for (const TSavePart& part : parts) {
        if (const int err = KeepOldFile(part); err != 0)
            return err;
    }
    if (const int err = SyncSaveFolders(layout); err != 0)
        return err;
    for (const TSavePart& part : parts) {
        const TSaveNames& names = *part.Names;
        if (const int err = RenameFile(names.Temporary.c_str(), names.Target.c_str()); err != 0)
            return err;
    }
    if (const int err = SyncSaveFolders(layout); err != 0)
        return err;
    return WriteRecord(layout, layout.Committed, record);
}

// Step 7's old copies and records. It stops at the first failure and leaves
// the rest to the next load, which finishes it from the commit record.
void RemoveOldCopies(const TSaveLayout& layout, const TSavePart (&parts)[3]) {
    for (const TSavePart& part : parts) {
        if (part.Contents->HadOld && UnlinkFile(part.Names->Backup.c_str()) != 0)
            return;
    }
    if (SyncSaveFolders(layout) != 0 || UnlinkFile(layout.Begun.c_str()) != 0 ||
        SyncFolder(layout.Base.c_str()) != 0 || UnlinkFile(layout.Committed.c_str()) != 0)
        return;
    SyncFolder(layout.Base.c_str());
}

// Undoes a save that failed before its commit, from what is on disk.
[[noreturn]] void FailSave(const QString& folder, const TSaveLayout& layout, int err, bool creating,
                           bool shortWrite, const std::string& path) {
    try {
        TCatalogueFilesLock renaming(folder, TCatalogueFilesLock::Renaming);
        RecoverInterruptedSave(layout, TCatalogueUse::Writing, /*ownSave*/ true);
    } catch (const Exception&) {
        // What could not be undone now is undone at the next load; the author
        // hears of the failure that stopped the save.
    }
    if (shortWrite)
        RaiseInOutError(ioDiskFull, path, ENOSPC, true);
    RaiseErrnoInOutError(err, creating, path, true);
}

TSaveLayout CatalogueLayout(const QString& folder, int& error) {
    const TCatalogueFolder catalogue(folder);
    std::string paths[3];
    for (int i = 0; i < 3; ++i)
        paths[i] = catalogue.FileOf(CatalogueFiles[i].Path);
    TSaveLayout layout;
    error = MakeSaveLayout(catalogue.BaseFile(), paths, layout);
    return layout;
}

// Whether the file at `other` holds what the plain file at `path` holds (a
// device there would be read for ever).
bool SameContent(const std::string& path, const std::string& other) {
    TOpenFile input;
    TFileInfo info;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    return OpenReadOnly(path.c_str(), input.fd) == 0 && FileInfo(input.fd, info) == 0 &&
           info.Regular && HashOpenFile(input.fd, size, hash) == 0 && FileHolds(other, size, hash);
}

// After the recovery no leftover of this program's saves is at the save's
// names; what is there now is someone else's and stays.
void RequireFreeNames(const TSaveLayout& layout) {
    for (const TSaveNames& names : layout.Files) {
        TFileInfo info;
        const bool foreignTemporary =
            names.Folder != layout.Base && PathInfo(names.Temporary.c_str(), info) == 0;
        const bool foreignBackup =
            PathInfo(names.Backup.c_str(), info) == 0 && !SameContent(names.Target, names.Backup);
        if (foreignTemporary || foreignBackup)
            throw EForeignFile(DecodedFileName(foreignTemporary ? names.Temporary : names.Backup));
    }
}

// A file that holds more entries than its table now, though the load found
// none such, was changed since: the save would cut what no load has read.
void RequireNoneGrownOverfull(const TSaveLayout& layout) {
    for (int i = 0; i < 3; ++i) {
        TFileInfo info;
        if (PathInfo(layout.Files[i].Target.c_str(), info) == 0 && info.Regular &&
            info.Size >= ReadLimit(CatalogueFiles[i]))
            throw ECatalogueNotWhole(
                QFile::decodeName(QByteArray::fromStdString(layout.Files[i].Path)));
    }
}

// Steps 3 to 6, with readers kept out while files are renamed; a failure
// before the commit leaves the old catalogue.
void CommitFiles(const QString& folder, const TSaveLayout& layout, const TSavePart (&parts)[3],
                 const TSaveRecord& record) {
    int err = 0;
    {
        TCatalogueFilesLock renaming(folder, TCatalogueFilesLock::Renaming);
        err = ReplaceFiles(layout, parts, record);
    }
    if (err == 0)
        return;
    TRecordState committed = TRecordState::Absent;
    TSaveRecord written;
    // Once the commit record is complete the new catalogue stands; only its
    // flush failed, and the next load keeps it or brings the old one back whole.
    if (ReadSaveRecord(layout.Committed, committed, written) == 0 &&
        committed == TRecordState::Complete)
        RaiseErrnoInOutError(err, false, layout.Base, true);
    FailSave(folder, layout, err, false, false, layout.Base);
}

// Whether the files are no longer what this process last loaded or saved in
// that folder (a save into another folder has nothing to compare with).
bool ChangedSinceSeen(const TCatalogue::TFilesSeen& seen, const QString& folder,
                      const TSaveLayout& layout) {
    if (!seen.Known || seen.Folder != folder)
        return false;
    TFileContents now[3];
    TakeFingerprint(layout, now);
    return !SameFiles(now, seen.Files);
}

void RememberSaved(TCatalogue::TFilesSeen& seen, const QString& folder, const TSaveRecord& record) {
    seen.Known = true;
    seen.Folder = folder;
    for (int i = 0; i < 3; ++i) {
        seen.Files[i] = TFileContents{};
        seen.Files[i].HadOld = true;
        seen.Files[i].NewSize = record.Files[i].NewSize;
        seen.Files[i].NewHash = record.Files[i].NewHash;
    }
}

// Whether `path` (absolute, every link resolved) is `folder` or below it.
bool IsWithin(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

QString CanonicalCatalogue(const QString& folder) {
    return QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
}

// Asks before the save writes through a link out of the catalogue folder: a
// catalogue from elsewhere may link its files to any file of the user's.
void RequireLinksInside(const QString& folder, const TSaveLayout& layout,
                        const TFollowLinkOut& followLinkOut) {
    RequireBaseInCatalogue(folder, followLinkOut);
    const QString catalogue = CanonicalCatalogue(folder);
    for (const TSaveNames& names : layout.Files) {
        if (names.Target == names.Path)
            continue;
        const QFileInfo end(DecodedFileName(names.Target));
        // The folder the chain ends in, with its own links resolved; a missing
        // one has no place inside the catalogue.
        const QString endFolder = QFileInfo(end.absolutePath()).canonicalFilePath();
        if (!catalogue.isEmpty() && !endFolder.isEmpty() && IsWithin(endFolder, catalogue))
            continue;
        const QString target = endFolder.isEmpty() ? QDir::cleanPath(end.absoluteFilePath())
                                                   : QDir(endFolder).filePath(end.fileName());
        const QString link = DecodedFileName(names.Path);
        if (!followLinkOut || !followLinkOut(link, target))
            throw ELinkOutOfCatalogue(link, target);
    }
}

} // namespace

namespace {
// Where a folder of the catalogue that is a symbolic link leads, when that is
// outside the catalogue folder; empty otherwise.
QString FolderLinkOut(const QString& folder, const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    // A dangling link holds no catalogue: nothing is read or written there.
    const QString end = info.canonicalFilePath();
    const QString catalogue = CanonicalCatalogue(folder);
    if (end.isEmpty() || (!catalogue.isEmpty() && IsWithin(end, catalogue)))
        return {};
    return end;
}
} // namespace

QString BaseLinkOutOfCatalogue(const QString& folder) {
    return FolderLinkOut(folder, TCatalogueFolder(folder).Base());
}

QString PosterFolderLinkOutOfCatalogue(const QString& folder) {
    return FolderLinkOut(folder,
                         QFileInfo(TCatalogueFolder(folder).PosterFolder()).absoluteFilePath());
}

void RequirePosterFolderInCatalogue(const QString& folder, const TFollowLinkOut& followLinkOut) {
    const QString target = PosterFolderLinkOutOfCatalogue(folder);
    if (target.isEmpty())
        return;
    const QString link = QFileInfo(TCatalogueFolder(folder).PosterFolder()).absoluteFilePath();
    if (!followLinkOut || !followLinkOut(link, target))
        throw ELinkOutOfCatalogue(link, target, /*folder*/ true);
}

void RequireBaseInCatalogue(const QString& folder, const TFollowLinkOut& followLinkOut) {
    const QString target = BaseLinkOutOfCatalogue(folder);
    if (target.isEmpty())
        return;
    const QString link = TCatalogueFolder(folder).Base();
    if (!followLinkOut || !followLinkOut(link, target))
        throw ELinkOutOfCatalogue(link, target, /*folder*/ true);
}

ECatalogueNotWhole::ECatalogueNotWhole(const QString& overfull)
    : Exception(overfull.isEmpty()
                    ? QStringLiteral("Каталог загружен не полностью: сохранение отменено, "
                                     "чтобы не потерять непрочитанные записи")
                    : QStringLiteral("Каталог загружен не полностью: в файле %1 больше записей, "
                                     "чем вмещает каталог; сохранение отменено, чтобы не "
                                     "потерять непрочитанные записи")
                          .arg(QDir::toNativeSeparators(overfull))),
      overfull_(overfull) {}

EForeignFile::EForeignFile(const QString& path)
    : Exception(QStringLiteral("Файл %1 записан не этой программой, а сохранение заняло бы его "
                               "имя: сохранение отменено, каталог не изменён. Уберите этот файл "
                               "и сохраните снова")
                    .arg(QDir::toNativeSeparators(path))),
      path_(path) {}

ELinkOutOfCatalogue::ELinkOutOfCatalogue(const QString& link, const QString& target, bool folder)
    : Exception((folder ? QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки "
                                         "каталога: сохранение отменено, каталог не изменён")
                        : QStringLiteral("Файл %1 — символическая ссылка на файл %2 вне папки "
                                         "каталога: сохранение отменено, каталог не изменён"))
                    .arg(QDir::toNativeSeparators(link), QDir::toNativeSeparators(target))),
      link_(link), target_(target), folder_(folder) {}

void LoadCatalogue(TCatalogue& catalogue, const QString& folder, TCatalogueAccess access,
                   TCatalogueUse use) {
    // The tables start empty, so that nothing from before shows beyond the counters.
    catalogue.ResetTables();
    // Until every file is read, what is on disk is more than the tables hold.
    catalogue.CatalogueLoadFailed = true;
    TCatalogue::TFilesSeen& filesSeen = catalogue.FilesSeen;
    filesSeen = TCatalogue::TFilesSeen{};
    catalogue.RecoveryNotes.clear();
    catalogue.OverfullFile.clear();
    catalogue.OverfullFiles.clear();
    TFileContents seen[3];
    bool overfull[3] = {};
    // A link that cannot be followed fails at its file's open below.
    int linkError = 0;
    const TSaveLayout layout = CatalogueLayout(folder, linkError);
    // An opening of a catalogue whose "base" links out of its folder acts on
    // nothing there: it reads as a reader does, and a save asks first.
    const bool baseOut = access == TCatalogueAccess::ReadWrite && use == TCatalogueUse::Opening &&
                         !BaseLinkOutOfCatalogue(folder).isEmpty();
    if (access == TCatalogueAccess::ReadOnly || baseOut) {
        // No writer renames a file while the files are read.
        TCatalogueFilesLock reading(folder, TCatalogueFilesLock::Reading);
        std::string sources[3];
        PlanReading(layout, sources);
        for (int i = 0; i < 3; ++i)
            LoadFile(CatalogueFiles[i], TableOf(catalogue, i), sources[i],
                     TCatalogueAccess::ReadOnly, seen[i], overfull[i]);
        if (baseOut) {
            std::copy(std::begin(seen), std::end(seen), std::begin(filesSeen.Files));
            filesSeen.Known = true;
            filesSeen.Folder = folder;
        }
    } else {
        const std::unique_ptr<TCatalogueLock> lock = TakeOwnLock(
            folder, use == TCatalogueUse::Opening ? TLockFor::Opening : TLockFor::Loading);
        // What a save left for a writer is read as that writer would make it.
        TSaveLayout read = layout;
        {
            TCatalogueFilesLock renaming(folder, TCatalogueFilesLock::Renaming);
            catalogue.RecoveryNotes = RecoverInterruptedSave(layout, use);
            std::string sources[3];
            PlanReading(layout, sources);
            for (int i = 0; i < 3; ++i)
                read.Files[i].Path = sources[i];
        }
        catalogue.RecoveryNotes << RemoveLeftoverPosters(catalogue, folder, read.Files[0].Path);
        for (int i = 0; i < 3; ++i) {
            const std::string& path = read.Files[i].Path;
            LoadFile(CatalogueFiles[i], TableOf(catalogue, i), path,
                     path == layout.Files[i].Path ? access : TCatalogueAccess::ReadOnly, seen[i],
                     overfull[i]);
        }
        std::copy(std::begin(seen), std::end(seen), std::begin(filesSeen.Files));
        filesSeen.Known = true;
        filesSeen.Folder = folder;
    }
    // A save would drop the entries beyond a table, which no load has read.
    for (int i = 0; i < 3; ++i) {
        if (!overfull[i])
            continue;
        const std::string path = TCatalogueFolder(folder).FileOf(CatalogueFiles[i].Path);
        if (catalogue.OverfullFile.empty())
            catalogue.OverfullFile = path;
        catalogue.OverfullFiles.push_back({QFile::decodeName(QByteArray::fromStdString(path)),
                                           seen[i].NewSize / CatalogueFiles[i].EntrySize,
                                           CatalogueFiles[i].Capacity});
    }
    catalogue.CatalogueLoadFailed = !catalogue.OverfullFile.empty();
}

void RequireCatalogueWhole(const TCatalogue& catalogue) {
    if (catalogue.CatalogueLoadFailed)
        throw ECatalogueNotWhole(
            QFile::decodeName(QByteArray::fromStdString(catalogue.OverfullFile)));
}

bool SaveCatalogue(TCatalogue& catalogue, const QString& folder,
                   const TReplaceQuestion& replaceChanged,
                   const std::vector<TPendingPoster>& newPosters,
                   const TFollowLinkOut& followLinkOut) {
    // After a load that stopped part-way, a save would cut the files to what
    // was read and empty those not reached.
    RequireCatalogueWhole(catalogue);
    int linkError = 0;
    const TSaveLayout layout = CatalogueLayout(folder, linkError);
    if (linkError != 0)
        RaiseErrnoInOutError(linkError, false, layout.Base, true);
    RequireLinksInside(folder, layout, followLinkOut);
    const std::unique_ptr<TCatalogueLock> lock = TakeOwnLock(folder, TLockFor::Saving);
    // Step 1. A save cut off before this one is finished or undone first, so
    // that its backups are never taken for this save's.
    {
        TCatalogueFilesLock renaming(folder, TCatalogueFilesLock::Renaming);
        RecoverInterruptedSave(layout, TCatalogueUse::Writing);
    }
    RemoveLeftoverPosters(catalogue, folder, layout.Files[0].Path);
    if (replaceChanged && ChangedSinceSeen(catalogue.FilesSeen, folder, layout) &&
        !replaceChanged())
        return false;
    RequireFreeNames(layout);
    RequireNoneGrownOverfull(layout);
    if (!newPosters.empty())
        NotePendingPosters(catalogue, folder, newPosters);

    TSaveRecord record;
    TSavePart parts[3];
    TOpenFile unnamed[3];
    for (int i = 0; i < 3; ++i) {
        parts[i].Unnamed = &unnamed[i];
        parts[i].Names = &layout.Files[i];
        parts[i].Contents = &record.Files[i];
        const TTable table = TableOf(catalogue, i);
        parts[i].Data = table.FirstEntry;
        parts[i].Size = UsedBytes(CatalogueFiles[i], table);
    }
    // Step 2.
    for (const TSavePart& part : parts) {
        bool creating = false;
        bool shortWrite = false;
        const int err = WriteTemporary(part, creating, shortWrite);
        if (err != 0 || shortWrite)
            FailSave(folder, layout, err, creating, shortWrite, part.Names->Target);
    }
    CommitFiles(folder, layout, parts, record);
    // Step 7.
    RemoveOldCopies(layout, parts);
    ClearPendingPosters(catalogue, folder);
    RememberSaved(catalogue.FilesSeen, folder, record);
    return true;
}

void RequireLinksInCatalogue(const QString& folder, const TFollowLinkOut& followLinkOut) {
    // A chain that cannot be followed is the save's own error to raise.
    int linkError = 0;
    const TSaveLayout layout = CatalogueLayout(folder, linkError);
    if (linkError == 0)
        RequireLinksInside(folder, layout, followLinkOut);
}

TCatalogueFingerprint CatalogueFingerprint(const QString& folder) {
    int linkError = 0;
    const TSaveLayout layout = CatalogueLayout(folder, linkError);
    TFileContents files[3];
    TakeFingerprint(layout, files);
    TCatalogueFingerprint fingerprint;
    for (int i = 0; i < 3; ++i)
        fingerprint.Files[i] = {files[i].HadOld, files[i].NewSize, files[i].NewHash};
    return fingerprint;
}

bool SaveLeftUnsettled(const QString& folder) {
    int linkError = 0;
    const TSaveLayout layout = CatalogueLayout(folder, linkError);
    TFileInfo info;
    return linkError != 0 || PathInfo(layout.Begun.c_str(), info) == 0 ||
           PathInfo(layout.Committed.c_str(), info) == 0;
}

const std::vector<TOverfullFile>& CatalogueOverfullFiles(const TCatalogue& catalogue) {
    return catalogue.OverfullFiles;
}

const TRecoveryNotes& CatalogueRecoveryNotes(const TCatalogue& catalogue) {
    return catalogue.RecoveryNotes;
}
