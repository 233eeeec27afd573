// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguelock.h"

#include "store/cataloguefolder.h"
#include "store/ioerror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The two locks are single bytes far beyond the text, so that reading the
// holder's name never meets a lock (locks on Windows bar reads of their bytes).
constexpr std::int64_t WriterByte = 0x40000000;
constexpr std::int64_t FilesByte = WriterByte + 1;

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

// What an unusable lock file is; "Other" only for what names no kind here.
// (Windows tells the kinds from the handle instead.)
[[maybe_unused]] TKind KindOfMode(unsigned mode, unsigned links) {
#ifdef _WIN32
    (void)mode;
    (void)links;
    return TKind::Other;
#else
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
    return S_ISREG(mode) && links > 1 ? TKind::HardLink : TKind::Other;
#endif
}

#ifdef _WIN32
int ErrnoOfWindowsError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}
#endif

// Opens the lock file without following a link and without blocking, and only
// where it is a regular file of one name: 0, or an errno value, or -1 with
// `kind` saying what is there instead. A reader never makes the file.
int OpenLockFile(const QString& path, bool forWriting, int& fd, TKind& kind) {
    fd = -1;
#ifdef _WIN32
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // A reparse point (a symbolic link, a junction) is opened itself, never
    // followed; the handle must then be a plain file on a disk.
    const HANDLE handle = CreateFileW(
        name.c_str(), forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        forWriting ? OPEN_ALWAYS : OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? TKind::Link : TKind::Folder;
            return -1;
        }
        return ErrnoOfWindowsError(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (type != FILE_TYPE_DISK || !known ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        info.nNumberOfLinks > 1) {
        CloseHandle(handle);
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
        return -1;
    }
    // The handle is not inherited: CreateFileW was given no attributes that
    // would make it so.
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), forWriting ? _O_RDWR : _O_RDONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    return 0;
#else
    const QByteArray name = QFile::encodeName(path);
    // Looked at first, so that no FIFO or device is ever opened; the open and
    // the look at what it opened keep a file swapped in meanwhile out too.
    struct stat seen {};
    if (::lstat(name.constData(), &seen) == 0) {
        if (!S_ISREG(seen.st_mode) || seen.st_nlink > 1) {
            kind = KindOfMode(seen.st_mode, seen.st_nlink);
            return -1;
        }
    } else if (errno != ENOENT || !forWriting) {
        return errno;
    }
    const int flags =
        (forWriting ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    do
        fd = ::open(name.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (::lstat(name.constData(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
            kind = KindOfMode(seen.st_mode, seen.st_nlink);
            return -1;
        }
        return err;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1) {
        kind = KindOfMode(opened.st_mode, opened.st_nlink);
        ::close(fd);
        fd = -1;
        return -1;
    }
    return 0;
#endif
}

void CloseLockFile(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

enum class TLockResult { Taken, Busy, Refused };

// One byte locked, shared or exclusive, without waiting; Busy when another
// holder keeps it, Refused when the system has no such lock here (a file
// system without locks).
TLockResult LockByte(int fd, std::int64_t byte, bool exclusive) {
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(byte);
    at.OffsetHigh = static_cast<DWORD>(byte >> 32);
    const DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), flags, 0, 1, 0, &at) != 0)
        return TLockResult::Taken;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? TLockResult::Busy
                                                                      : TLockResult::Refused;
#else
    // Locks of the open file description, not of the process: two holders in
    // one process exclude each other too, and closing another descriptor of
    // the file keeps them.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return TLockResult::Taken;
        if (errno == EAGAIN || errno == EACCES)
            return TLockResult::Busy;
        if (errno != EINTR)
            return TLockResult::Refused;
    }
#endif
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
#ifdef _WIN32
    ::_lseek(fd, 0, SEEK_SET);
    const int got = ::_read(fd, text, sizeof text);
#else
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
#endif
    return got > 0 ? QString::fromUtf8(text, static_cast<qsizetype>(got)).trimmed() : QString();
}

// The text goes in only while the writer's lock is held, and out before it is
// let go; it only informs a waiting writer, so failing to write it is no
// failure of the lock.
void SetHolderText(int fd, const QByteArray& text) {
#ifdef _WIN32
    ::_chsize_s(fd, 0);
    ::_lseek(fd, 0, SEEK_SET);
    if (!text.isEmpty())
        (void)::_write(fd, text.constData(), static_cast<unsigned>(text.size()));
#else
    (void)::ftruncate(fd, 0);
    if (!text.isEmpty())
        (void)::pwrite(fd, text.constData(), static_cast<std::size_t>(text.size()), 0);
#endif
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
#ifdef _WIN32
    // The same file is the same volume and file index.
    BY_HANDLE_FILE_INFORMATION held{};
    BY_HANDLE_FILE_INFORMATION named{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &held))
        return false;
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool same = GetFileInformationByHandle(handle, &named) &&
                      held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == named.nFileIndexHigh &&
                      held.nFileIndexLow == named.nFileIndexLow;
    CloseHandle(handle);
    return same;
#else
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
#endif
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
            RaiseErrnoInOutError(err, true, QFile::encodeName(path).toStdString(), true);
        if (LockByte(fd_, WriterByte, true) == TLockResult::Taken) {
            if (StillNamed(fd_, path))
                break;
            // A name swapped again and again under the lock is given up on
            // as a holder would be.
            if (deadline.hasExpired()) {
                CloseLockFile(fd_);
                throw ECatalogueBusy(BaseOf(folder), QString());
            }
        } else {
            const QString holder = HolderIn(fd_);
            if (deadline.hasExpired()) {
                CloseLockFile(fd_);
                throw ECatalogueBusy(BaseOf(folder), holder);
            }
            if (!told && wait.Waiting)
                wait.Waiting(holder);
            told = true;
        }
        CloseLockFile(fd_);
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
    CloseLockFile(fd_);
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
            CloseLockFile(fd_);
            fd_ = -1;
            return;
        case TLockResult::Busy:
            break;
        }
        if (deadline.hasExpired()) {
            // A reader is kept out by a writer, whose lock file names it; a
            // writer by readers, who write nothing there.
            const QString holder = mode == Reading ? HolderIn(fd_) : QString();
            CloseLockFile(fd_);
            fd_ = -1;
            throw ECatalogueBusy(BaseOf(folder), holder,
                                 mode == Reading ? ECatalogueBusy::TBusy::Renaming
                                                 : ECatalogueBusy::TBusy::Reading);
        }
    }
}

TCatalogueFilesLock::~TCatalogueFilesLock() {
    if (fd_ >= 0)
        CloseLockFile(fd_);
}
