// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguelock.h"

#include "store/cataloguefolder.h"
#include "store/filecalls.h"
#include "store/ioerror.h"
#include "toolkit/core/filenames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// The two locks are single bytes far beyond the text, so that reading the
// holder's name never meets a lock (locks on Windows bar reads of their bytes).
constexpr std::int64_t WriterByte = 0x40000000;
constexpr std::int64_t FilesByte = WriterByte + 1;

// What follows is the process's, not a catalogue's: the name and the wait
// are the program's own, and the locks held are the process's on a folder (by
// its key), whoever took them, so that a load or a save goes on under the
// lock its caller took (HoldsCatalogueLock) and a note of posters belongs to
// one holding (CatalogueLockHolding).
QString WriterName;
// The bound of the waits that name none; negative for the 5 s.
int LockWaitBound = -1;
QStringList HeldLocks;
// Each taking of a writer's lock by this process, numbered.
std::map<QString, std::uint64_t> Holdings;
std::uint64_t LastHolding = 0;

QString BaseOf(const QString& folder) {
    return TCatalogueFolder(folder).Base();
}

QString LockPathOf(const QString& folder) {
    return TCatalogueFolder(folder).LockFile();
}

QString KeyOf(const QString& folder) {
    return TCatalogueFolder(folder).Key();
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

using TKind = ELockFileUnusable::TKind;

#ifdef _WIN32
// What is in the lock file's place, told by Windows from the name (a link, a
// folder, which the open refused) or from the opened handle; false for a
// plain file of one name.
bool UnusableName(const std::string& name, TKind& kind) {
    const DWORD attributes = GetFileAttributesW(WideFileName(name.c_str()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0)
        return false;
    kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? TKind::Link : TKind::Folder;
    return true;
}

bool UnusableOpened(int fd, TKind& kind) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (type == FILE_TYPE_DISK && known &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
        info.nNumberOfLinks <= 1)
        return false;
    if (type == FILE_TYPE_PIPE)
        kind = TKind::Fifo;
    else if (type == FILE_TYPE_CHAR)
        kind = TKind::Device;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        kind = TKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        kind = TKind::Folder;
    else
        kind = known && info.nNumberOfLinks > 1 ? TKind::HardLink : TKind::Other;
    return true;
}
#else
// What an unusable lock file is; "Other" only for what names no kind here.
TKind KindOf(const TFileInfo& info) {
    const mode_t mode = info.Mode;
    if (S_ISLNK(mode))
        return TKind::Link;
    if (S_ISFIFO(mode))
        return TKind::Fifo;
    if (S_ISDIR(mode))
        return TKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return TKind::Device;
    if (S_ISSOCK(mode))
        return TKind::Socket;
    return S_ISREG(mode) && info.Links > 1 ? TKind::HardLink : TKind::Other;
}

bool UnusableName(const std::string& name, TKind& kind) {
    TFileInfo info;
    if (PathInfo(name.c_str(), info) != 0 || info.Regular)
        return false;
    kind = KindOf(info);
    return true;
}

bool UnusableOpened(int fd, TKind& kind) {
    TFileInfo info;
    if (FileInfo(fd, info) == 0 && info.Regular && info.Links <= 1)
        return false;
    kind = KindOf(info);
    return true;
}
#endif

// Opens the lock file without following a link and without blocking, and only
// where it is a regular file of one name: 0, or an errno value, or -1 with
// `kind` saying what is there instead. A reader never makes the file.
int OpenLockFile(const QString& path, bool forWriting, int& fd, TKind& kind) {
    fd = -1;
    const std::string name = EncodedFileName(path);
#ifndef _WIN32
    // Looked at first, so that no FIFO or device is ever opened; the open and
    // the look at what it opened keep a file swapped in meanwhile out too.
    TFileInfo seen;
    if (const int err = PathInfo(name.c_str(), seen); err == 0) {
        if (!seen.Regular || seen.Links > 1) {
            kind = KindOf(seen);
            return -1;
        }
    } else if (err != ENOENT || !forWriting) {
        return err;
    }
#endif
    if (const int err = OpenNoFollow(name.c_str(), forWriting, fd); err != 0) {
        fd = -1;
        return UnusableName(name, kind) ? -1 : err;
    }
    if (UnusableOpened(fd, kind)) {
        CloseFile(fd);
        fd = -1;
        return -1;
    }
    return 0;
}

enum class TLockResult { Taken, Busy, Refused };

// One byte locked, shared or exclusive, without waiting; Busy when another
// holder keeps it, Refused when the system has no such lock here (a file
// system without locks).
TLockResult LockByte(int fd, std::int64_t byte, bool exclusive) {
    const int err = LockFileByte(fd, static_cast<std::uint64_t>(byte), exclusive);
    if (err == 0)
        return TLockResult::Taken;
    return err == EAGAIN ? TLockResult::Busy : TLockResult::Refused;
}

int BoundOf(const TLockWait& wait) {
    constexpr int DefaultBound = 5000;
    if (wait.Milliseconds >= 0)
        return wait.Milliseconds;
    return LockWaitBound >= 0 ? LockWaitBound : DefaultBound;
}

// The pause between two tries: short at first, as most holders are done in
// moments (a rename), then longer.
void PauseBeforeTry(int& pause) {
    QThread::msleep(static_cast<unsigned long>(pause));
    pause = std::min(pause * 2, 50);
}

// What the lock file says of its holder; empty between two holders.
QString HolderIn(int fd) {
    char text[512];
    std::size_t got = 0;
    ReadFullyAt(fd, text, sizeof text, 0, got);
    return QString::fromUtf8(text, static_cast<qsizetype>(got)).trimmed();
}

// The text goes in only while the writer's lock is held, and out before it is
// let go; it only informs a waiting writer, so failing to write it is no
// failure of the lock, and its errors are let go.
void SetHolderText(int fd, const QByteArray& text) {
    TruncateFile(fd, 0);
    if (!text.isEmpty())
        WriteFullyAt(fd, text.constData(), static_cast<std::size_t>(text.size()), 0);
}

QByteArray HolderText() {
    const QString name = WriterName.isEmpty() ? QCoreApplication::applicationName() : WriterName;
    return QStringLiteral("%1, process %2 on %3\n")
        .arg(name)
        .arg(QCoreApplication::applicationPid())
        .arg(QSysInfo::machineHostName())
        .toUtf8();
}

// Whether the descriptor's file still has the lock file's name: a lock on a
// file removed meanwhile (a failed first import taking its "base" away) would
// exclude nobody.
bool StillNamed(int fd, const QString& path) {
    TFileInfo held;
    TFileInfo named;
    return FileInfo(fd, held) == 0 && PathInfo(EncodedFileName(path).c_str(), named) == 0 &&
           SameFile(held, named);
}

QString KindInWords(TKind kind) {
    switch (kind) {
    case TKind::Link:
        return QStringLiteral("символическая ссылка");
    case TKind::Fifo:
        return QStringLiteral("канал (FIFO)");
    case TKind::Folder:
        return QStringLiteral("папка");
    case TKind::Device:
        return QStringLiteral("устройство");
    case TKind::Socket:
        return QStringLiteral("сокет");
    case TKind::HardLink:
        return QStringLiteral("файл с другими именами (жёсткая ссылка)");
    case TKind::Other:
        break;
    }
    return QStringLiteral("особый файл");
}

QString BusyMessage(const QString& base, const QString& holder, ECatalogueBusy::TBusy busy) {
    const QString by = holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder);
    switch (busy) {
    case ECatalogueBusy::TBusy::Renaming:
        return QStringLiteral("Каталог в папке %1 сейчас изменяет другая программа%2, и она не "
                              "закончила замену его файлов; каталог не прочитан, повторите позже")
            .arg(Shown(base), by);
    case ECatalogueBusy::TBusy::Reading:
        return QStringLiteral("Каталог в папке %1 сейчас читает другая программа и не закончила "
                              "чтение; ничего не изменено, повторите позже")
            .arg(Shown(base));
    case ECatalogueBusy::TBusy::Writing:
        break;
    }
    return QStringLiteral("Каталог в папке %1 сейчас изменяет другая программа%2; ничего не "
                          "изменено, повторите позже")
        .arg(Shown(base), by);
}

} // namespace

void SetCatalogueWriterName(const QString& name) {
    WriterName = name;
}

void SetCatalogueLockWait(int milliseconds) {
    LockWaitBound = milliseconds;
}

ECatalogueBusy::ECatalogueBusy(const QString& base, const QString& holder, TBusy busy)
    : Exception(BusyMessage(base, holder, busy)), base_(Shown(base)), holder_(holder), busy_(busy) {
}

ELockFileUnusable::ELockFileUnusable(const QString& path, TKind kind)
    : EInOutError(ioAccessDenied,
                  QStringLiteral("Файл блокировки %1 — %2, а не обычный файл, поэтому каталог "
                                 "в этой папке нельзя изменить: ничего не изменено. Удалите "
                                 "этот файл (программа создаст новый) и повторите")
                      .arg(Shown(path), KindInWords(kind)),
                  Shown(path), 0, true),
      kind_(kind) {}

TCatalogueLock::TCatalogueLock(const QString& folder, const TLockWait& wait) {
    const QString path = LockPathOf(folder);
    const QDeadlineTimer deadline(BoundOf(wait));
    bool told = false;
    int pause = 5;
    for (;;) {
        TKind kind = TKind::Other;
        if (const int err = OpenLockFile(path, true, fd_, kind); err < 0)
            throw ELockFileUnusable(path, kind);
        else if (err != 0)
            RaiseErrnoInOutError(err, true, EncodedFileName(path), true);
        if (LockByte(fd_, WriterByte, true) == TLockResult::Taken) {
            if (StillNamed(fd_, path))
                break;
            // A name swapped again and again under the lock is given up on
            // as a holder would be.
            if (deadline.hasExpired()) {
                CloseFile(fd_);
                throw ECatalogueBusy(BaseOf(folder), QString());
            }
        } else {
            const QString holder = HolderIn(fd_);
            if (deadline.hasExpired()) {
                CloseFile(fd_);
                throw ECatalogueBusy(BaseOf(folder), holder);
            }
            if (!told && wait.Waiting)
                wait.Waiting(holder);
            told = true;
        }
        CloseFile(fd_);
        PauseBeforeTry(pause);
    }
    SetHolderText(fd_, HolderText());
    key_ = KeyOf(folder);
    HeldLocks.append(key_);
    Holdings[key_] = ++LastHolding;
}

TCatalogueLock::~TCatalogueLock() {
    HeldLocks.removeOne(key_);
    if (!HeldLocks.contains(key_))
        Holdings.erase(key_);
    SetHolderText(fd_, {});
    // Closing the descriptor drops its locks.
    CloseFile(fd_);
}

bool HoldsCatalogueLock(const QString& folder) {
    const QString key = KeyOf(folder);
    return !key.isEmpty() && HeldLocks.contains(key);
}

std::uint64_t CatalogueLockHolding(const QString& folder) {
    const auto holding = Holdings.find(KeyOf(folder));
    return holding == Holdings.end() || !HoldsCatalogueLock(folder) ? 0 : holding->second;
}

TCatalogueFilesLock::TCatalogueFilesLock(const QString& folder, TMode mode) {
    // A reader never makes the file: it is made by the first writer, before
    // that writer renames anything.
    TKind kind = TKind::Other;
    if (OpenLockFile(LockPathOf(folder), mode == Renaming, fd_, kind) != 0) {
        fd_ = -1;
        return;
    }
    const QDeadlineTimer deadline(BoundOf({}));
    for (int pause = 1;; PauseBeforeTry(pause)) {
        switch (LockByte(fd_, FilesByte, mode == Renaming)) {
        case TLockResult::Taken:
            return;
        case TLockResult::Refused:
            // A lock the system refuses leaves only the writers' own exclusion.
            CloseFile(fd_);
            fd_ = -1;
            return;
        case TLockResult::Busy:
            break;
        }
        if (deadline.hasExpired()) {
            // A reader is kept out by a writer, whose lock file names it; a
            // writer by readers, who write nothing there.
            const QString holder = mode == Reading ? HolderIn(fd_) : QString();
            CloseFile(fd_);
            fd_ = -1;
            throw ECatalogueBusy(BaseOf(folder), holder,
                                 mode == Reading ? ECatalogueBusy::TBusy::Renaming
                                                 : ECatalogueBusy::TBusy::Reading);
        }
    }
}

TCatalogueFilesLock::~TCatalogueFilesLock() {
    if (fd_ >= 0)
        CloseFile(fd_);
}
