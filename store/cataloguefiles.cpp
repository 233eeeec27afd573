#include "cataloguefiles.h"

#include "store/filecalls.h"
#include "store/ioerror.h"
#include "store/tables.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One catalogue file and the table it holds.
struct TCatalogueFile {
    const char* Path;
    char* FirstEntry; // entry 1 of the table
    std::size_t EntrySize;
    std::size_t Capacity;
    std::uint16_t* Counter;
};

const TCatalogueFile CatalogueFiles[] = {
    {FilmsFileName, reinterpret_cast<char*>(&Films[1]), sizeof(TFilmRecord), MaxFilms, &NextFilm},
    {DescriptionRowsFileName, reinterpret_cast<char*>(&DescriptionRows[1]), sizeof(TDescriptionRow),
     MaxDescriptionRows, &NextDescriptionRow},
    {DescriptionLinesFileName, reinterpret_cast<char*>(&DescriptionLines[1]),
     sizeof(TDescriptionLine), MaxDescriptionLines, &NextDescriptionLine},
};

// A catalogue file's path inside the catalogue folder; an empty folder is the
// working folder, whose paths stay relative.
std::string PathIn(const QString& folder, const char* relative) {
    if (folder.isEmpty())
        return relative;
    return QFile::encodeName(folder).toStdString() + "/" + relative;
}

// Closes a descriptor that an error path leaves open.
class TOpenFile {
public:
    TOpenFile() = default;
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    ~TOpenFile() {
        if (fd >= 0)
            CloseFile(fd);
    }
    // Closes now and reports the failure.
    int Close() {
        const int err = CloseFile(fd);
        fd = -1;
        return err;
    }
    int fd = -1;
};

// --- the load ---

void LoadFile(const TCatalogueFile& file, const std::string& path) {
    TOpenFile input;
    const int openError = OpenReadWrite(path.c_str(), input.fd);
    // A missing file is an empty table; a folder of that name, or a "base" that is
    // not a folder, holds no file either.
    if (openError == ENOENT || openError == ENOTDIR || openError == EISDIR)
        return;
    if (openError != 0)
        RaiseErrnoInOutError(openError, false);

    // Read through a buffer so that a trailing part of an entry never reaches the
    // table: only whole entries are copied, and at most the table's capacity.
    QByteArray buffer(static_cast<qsizetype>(file.Capacity * file.EntrySize), Qt::Uninitialized);
    std::size_t got = 0;
    const int readError = ReadFully(input.fd, buffer.data(), buffer.size(), got);
    const std::size_t entries = got / file.EntrySize;
    std::memcpy(file.FirstEntry, buffer.constData(), entries * file.EntrySize);
    *file.Counter = static_cast<std::uint16_t>(entries + 1);
    if (readError != 0)
        RaiseErrnoInOutError(readError, false);
    if (const int closeError = input.Close(); closeError != 0)
        RaiseErrnoInOutError(closeError, false);
}

// --- the seam of the save tests ---

struct TPlannedFailure {
    store_testing::TSaveStep Step;
    int Occurrence;
    int Error;
};

// The failures planned for the next save, and the calls of each step so far.
struct TSaveFailures {
    std::vector<TPlannedFailure> Planned;
    int Calls[4] = {};
};

TSaveFailures PlannedFailures;

// True when this call of the step is one planned to fail.
bool FailsNow(store_testing::TSaveStep step, int& error) {
    const int call = ++PlannedFailures.Calls[static_cast<int>(step)];
    for (const TPlannedFailure& planned : PlannedFailures.Planned) {
        if (planned.Step == step && planned.Occurrence == call) {
            error = planned.Error;
            return true;
        }
    }
    return false;
}

int SaveWrite(int fd, const char* data, std::size_t size, std::size_t& written) {
    if (int error = 0; FailsNow(store_testing::TSaveStep::Write, error)) {
        written = 0;
        return error;
    }
    return WriteSome(fd, data, size, written);
}

int SaveSync(int fd) {
    if (int error = 0; FailsNow(store_testing::TSaveStep::Sync, error))
        return error;
    return SyncFile(fd);
}

int SaveLink(const char* existing, const char* newPath) {
    if (int error = 0; FailsNow(store_testing::TSaveStep::Link, error))
        return error;
    return LinkFile(existing, newPath);
}

int SaveRename(const char* from, const char* to) {
    if (int error = 0; FailsNow(store_testing::TSaveStep::Rename, error))
        return error;
    return RenameFile(from, to);
}

// Forgets the planned failure when the save ends, whichever way.
struct TSaveFailureScope {
    ~TSaveFailureScope() { PlannedFailures = TSaveFailures{}; }
};

// --- the save ---

// How one file of the save stands, so that a failure can undo what was done.
struct TSavePart {
    const TCatalogueFile* File = nullptr;
    std::string Path;      // the file's path in the catalogue folder
    std::string Temporary; // the new content, until it takes the file's name
    std::string Backup;    // a second name of the old file while the names change
    const char* Data = nullptr;
    std::size_t Size = 0;
    bool HadOld = false;   // an old file existed
    bool Written = false;  // the temporary file exists
    bool Linked = false;   // Backup is a link to the old file, which keeps its name
    bool MovedOld = false; // the old file was renamed to Backup
    bool Placed = false;   // the new file has the final name
};

// The used part of a table: entries 1 .. counter - 1, never beyond the capacity.
std::size_t UsedBytes(const TCatalogueFile& file) {
    const std::size_t counter = *file.Counter;
    const std::size_t used = counter == 0 ? 0 : std::min(counter - 1, file.Capacity);
    return used * file.EntrySize;
}

// Writes the part's temporary file; 0 or the errno value with `creating` set
// when the failure came from the create.
int WriteTemporary(TSavePart& part, bool& creating, bool& shortWrite) {
    // An old file that cannot be written to stays as it is, as it would at a
    // rewrite in place; its access rights pass to the new file.
    TOpenFile old;
    const int oldError = OpenWriteOnly(part.Path.c_str(), old.fd);
    if (oldError == 0)
        part.HadOld = true;
    else if (oldError != ENOENT)
        return oldError;

    creating = true;
    TOpenFile output;
    // A leftover of an interrupted save is replaced, never written through: a
    // link of that name may point at a file outside the catalogue.
    UnlinkFile(part.Temporary.c_str());
    if (const int err = CreateTruncated(part.Temporary.c_str(), output.fd); err != 0)
        return err;
    creating = false;
    part.Written = true;
    if (part.HadOld) {
        if (const int err = CopyAccessRights(old.fd, output.fd); err != 0)
            return err;
    }

    std::size_t done = 0;
    while (done < part.Size) {
        std::size_t written = 0;
        if (const int err = SaveWrite(output.fd, part.Data + done, part.Size - done, written);
            err != 0)
            return err;
        if (written == 0) {
            shortWrite = true;
            return 0;
        }
        done += written;
    }
    if (const int err = SaveSync(output.fd); err != 0)
        return err;
    return output.Close();
}

// Gives the new file the final name, keeping the old one under Backup until the
// whole save has gone through.
int PlaceNewFile(TSavePart& part) {
    if (part.HadOld) {
        RemoveFile(part.Backup.c_str()); // a stale one from an interrupted save
        if (SaveLink(part.Path.c_str(), part.Backup.c_str()) == 0) {
            part.Linked = true;
        } else {
            // Without links (FAT, Windows) the old file steps aside for a moment.
            if (const int err = RenameFile(part.Path.c_str(), part.Backup.c_str()); err != 0)
                return err;
            part.MovedOld = true;
        }
    }
    if (const int err = SaveRename(part.Temporary.c_str(), part.Path.c_str()); err != 0)
        return err;
    part.Placed = true;
    part.Written = false;
    return 0;
}

// Puts every old file back under its name and removes what the save created. A
// backup that cannot be put back is the only copy left of its file, so it stays.
void UndoSave(TSavePart (&parts)[3]) {
    for (TSavePart& part : parts) {
        if (part.Placed && part.Linked) {
            RenameFile(part.Backup.c_str(), part.Path.c_str());
        } else if (part.MovedOld) {
            if (part.Placed)
                RemoveFile(part.Path.c_str());
            RenameFile(part.Backup.c_str(), part.Path.c_str());
        } else if (part.Placed) {
            RemoveFile(part.Path.c_str()); // there was no old file
        } else if (part.Linked) {
            RemoveFile(part.Backup.c_str());
        }
        if (part.Written)
            RemoveFile(part.Temporary.c_str());
    }
}

[[noreturn]] void FailSave(TSavePart (&parts)[3], int err, bool creating, bool shortWrite) {
    UndoSave(parts);
    if (shortWrite)
        RaiseInOutError(ioDiskFull);
    RaiseErrnoInOutError(err, creating);
}

} // namespace

void LoadCatalogue(const QString& folder) {
    // The tables start empty, so that nothing from before shows beyond the counters.
    ResetCatalogue();
    // Until every file is read, what is on disk is more than the tables hold.
    CatalogueLoadFailed = true;
    for (const TCatalogueFile& file : CatalogueFiles)
        LoadFile(file, PathIn(folder, file.Path));
    CatalogueLoadFailed = false;
}

void SaveCatalogue(const QString& folder) {
    TSaveFailureScope failureScope;
    // After a load that stopped part-way, a save would cut the files to what
    // was read and empty those not reached.
    if (CatalogueLoadFailed)
        throw Exception(QStringLiteral("Каталог загружен не полностью: сохранение отменено, "
                                       "чтобы не потерять непрочитанные записи"));
    TSavePart parts[3];
    for (int i = 0; i < 3; ++i) {
        TSavePart& part = parts[i];
        part.File = &CatalogueFiles[i];
        part.Path = PathIn(folder, part.File->Path);
        part.Temporary = part.Path + ".tmp";
        part.Backup = part.Path + ".bak";
        part.Data = part.File->FirstEntry;
        part.Size = UsedBytes(*part.File);
    }

    for (TSavePart& part : parts) {
        bool creating = false;
        bool shortWrite = false;
        const int err = WriteTemporary(part, creating, shortWrite);
        if (err != 0 || shortWrite)
            FailSave(parts, err, creating, shortWrite);
    }
    for (TSavePart& part : parts) {
        if (const int err = PlaceNewFile(part); err != 0)
            FailSave(parts, err, false, false);
    }
    for (TSavePart& part : parts) {
        if (part.Linked || part.MovedOld)
            RemoveFile(part.Backup.c_str());
    }
    SyncFolder(PathIn(folder, "base").c_str());
}

void store_testing::FailNextSave(TSaveStep step, int occurrence, int error) {
    PlannedFailures.Planned.push_back({step, occurrence, error});
}
