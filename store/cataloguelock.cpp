// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguelock.h"

#include "store/ioerror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <map>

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
QStringList HeldLocks;
// Each taking of a writer's lock by this process, numbered.
std::map<QString, std::uint64_t> Holdings;
std::uint64_t LastHolding = 0;

QString BaseOf(const QString& folder) {
    return folder.isEmpty() ? QStringLiteral("base")
                            : QDir(folder).filePath(QStringLiteral("base"));
}

QString LockPathOf(const QString& folder) {
    return QDir(BaseOf(folder)).filePath(QStringLiteral("catalogue.lock"));
}

QString KeyOf(const QString& folder) {
    return QFileInfo(BaseOf(folder)).canonicalFilePath();
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

int OpenLockFile(const QString& path, bool forWriting, int& fd) {
    const QByteArray name = QFile::encodeName(path);
#ifdef _WIN32
    const int flags = forWriting ? _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT
                                 : _O_RDONLY | _O_BINARY | _O_NOINHERIT;
    fd = ::_open(name.constData(), flags, _S_IREAD | _S_IWRITE);
#else
    const int flags = forWriting ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    do
        fd = ::open(name.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
#endif
    return fd < 0 ? errno : 0;
}

void CloseLockFile(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

// One byte locked, shared or exclusive, waiting for it or not; false when
// another holder keeps it (or, when not waiting, the lock cannot be had).
bool LockByte(int fd, std::int64_t byte, bool exclusive, bool wait) {
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(byte);
    at.OffsetHigh = static_cast<DWORD>(byte >> 32);
    const DWORD flags =
        (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), flags, 0, 1, 0, &at) != 0;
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
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
#endif
}

// What the lock file says of its holder.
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

void WriteHolder(int fd) {
    const QString name = WriterName.isEmpty() ? QCoreApplication::applicationName() : WriterName;
    const QByteArray text = QStringLiteral("%1, process %2 on %3\n")
                                .arg(name)
                                .arg(QCoreApplication::applicationPid())
                                .arg(QSysInfo::machineHostName())
                                .toUtf8();
#ifdef _WIN32
    ::_chsize_s(fd, 0);
    ::_lseek(fd, 0, SEEK_SET);
    (void)::_write(fd, text.constData(), static_cast<unsigned>(text.size()));
#else
    // The text only informs a waiting writer; a failure to write it is no
    // failure of the lock.
    (void)::ftruncate(fd, 0);
    (void)::pwrite(fd, text.constData(), static_cast<std::size_t>(text.size()), 0);
#endif
}

// Whether the descriptor's file still has the lock file's name: a lock on a
// file removed meanwhile (a failed first import taking its "base" away) would
// exclude nobody.
bool StillNamed(int fd, const QString& path) {
#ifdef _WIN32
    (void)fd;
    (void)path;
    return true;
#else
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
#endif
}

} // namespace

void SetCatalogueWriterName(const QString& name) {
    WriterName = name;
}

ECatalogueBusy::ECatalogueBusy(const QString& base, const QString& holder)
    : Exception(holder.isEmpty()
                    ? QStringLiteral("Каталог в папке %1 сейчас изменяет другая программа; "
                                     "ничего не изменено, повторите позже")
                          .arg(Shown(base))
                    : QStringLiteral("Каталог в папке %1 сейчас изменяет другая программа (%2); "
                                     "ничего не изменено, повторите позже")
                          .arg(Shown(base), holder)),
      base_(Shown(base)), holder_(holder) {}

TCatalogueLock::TCatalogueLock(const QString& folder, const TLockWait& wait) {
    const QString path = LockPathOf(folder);
    const QDeadlineTimer deadline(wait.Milliseconds);
    bool told = false;
    for (;;) {
        if (const int err = OpenLockFile(path, true, fd_); err != 0)
            RaiseErrnoInOutError(err, true, QFile::encodeName(path).toStdString(), true);
        if (LockByte(fd_, WriterByte, true, false)) {
            if (StillNamed(fd_, path))
                break;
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
        QThread::msleep(50);
    }
    WriteHolder(fd_);
    key_ = KeyOf(folder);
    HeldLocks.append(key_);
    Holdings[key_] = ++LastHolding;
}

TCatalogueLock::~TCatalogueLock() {
    HeldLocks.removeOne(key_);
    if (!HeldLocks.contains(key_))
        Holdings.erase(key_);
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
    if (OpenLockFile(LockPathOf(folder), mode == Renaming, fd_) != 0)
        fd_ = -1;
    // A lock the system refuses (a file system without locks) leaves only the
    // writers' own exclusion.
    if (fd_ >= 0)
        LockByte(fd_, FilesByte, mode == Renaming, true);
}

TCatalogueFilesLock::~TCatalogueFilesLock() {
    if (fd_ >= 0)
        CloseLockFile(fd_);
}
