// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecalls.h"

#include "toolkit/core/filenames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using TStat = struct _stat64;
#else
using TStat = struct stat;
#endif

// A stat call's outcome as the save needs it: the info, or the call's errno.
int TakeInfo(int statResult, const TStat& st, TFileInfo& info) {
    if (statResult != 0)
        return errno;
    info = TFileInfo{};
#ifdef _WIN32
    info.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    info.Size = static_cast<std::uint64_t>(st.st_size);
#else
    info.Regular = S_ISREG(st.st_mode);
    info.Link = S_ISLNK(st.st_mode);
    info.Size = static_cast<std::uint64_t>(st.st_size);
    info.Device = static_cast<std::uint64_t>(st.st_dev);
    info.Inode = static_cast<std::uint64_t>(st.st_ino);
    info.Owner = st.st_uid;
    info.Group = st.st_gid;
    info.Mode = st.st_mode;
    info.Links = static_cast<std::uint32_t>(st.st_nlink);
#endif
    return 0;
}

#ifdef __linux__
// The same from statx, which alone gives the birth time; where the system has
// no statx (ENOSYS) the stat call is made instead.
int TakeInfo(int statxResult, const struct statx& st, TFileInfo& info) {
    if (statxResult != 0)
        return errno;
    info = TFileInfo{};
    info.Regular = S_ISREG(st.stx_mode);
    info.Link = S_ISLNK(st.stx_mode);
    info.Size = st.stx_size;
    info.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    info.Inode = st.stx_ino;
    info.Owner = st.stx_uid;
    info.Group = st.stx_gid;
    info.Mode = st.stx_mode;
    info.Links = st.stx_nlink;
    if ((st.stx_mask & STATX_BTIME) != 0 && (st.stx_btime.tv_sec > 0 || st.stx_btime.tv_nsec > 0))
        info.Born =
            static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
    return 0;
}

int StatusOf(int folderFd, const char* path, int flags, TFileInfo& info) {
    struct statx st {};
    const int result = ::statx(folderFd, path, flags | AT_STATX_SYNC_AS_STAT,
                               STATX_BASIC_STATS | STATX_BTIME, &st);
    if (result != 0 && errno == ENOSYS) {
        TStat old{};
        return TakeInfo((flags & AT_EMPTY_PATH) != 0 ? ::fstat(folderFd, &old)
                                                     : ::lstat(path, &old),
                        old, info);
    }
    return TakeInfo(result, st, info);
}
#endif

#ifdef _WIN32
// The file's volume and index, which name one file however many names it
// has; left as they are when the system gives none.
void TakeIdentity(HANDLE handle, TFileInfo& info) {
    BY_HANDLE_FILE_INFORMATION identity{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &identity))
        return;
    info.Device = identity.dwVolumeSerialNumber;
    info.Inode = (std::uint64_t(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    info.Links = identity.nNumberOfLinks;
}

// The largest single read or write Windows' calls take.
constexpr std::size_t kWindowsChunk = 0x40000000u;

// An open flag of these calls' own, beside msvcrt's: Windows' open has no
// O_NOFOLLOW.
constexpr int kOpenItself = 0x01000000;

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

// The name itself opened: a reparse point (a symbolic link, a junction) is
// never followed, and a folder opens too, for the caller to refuse.
int OpenItself(const std::wstring& name, int flags, int& fd) {
    const bool writing = (flags & (_O_WRONLY | _O_RDWR)) != 0;
    const HANDLE handle = CreateFileW(
        name.c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        (flags & _O_CREAT) != 0 ? OPEN_ALWAYS : OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    fd = -1;
    if (handle == INVALID_HANDLE_VALUE)
        return ErrnoOfWindowsError(GetLastError());
    // Not inherited: CreateFileW was given no attributes that would make it so.
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), writing ? _O_RDWR : _O_RDONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}
#endif

// The calls as the system makes them.
class TSystemFileCalls final : public TFileCalls {
public:
    int Open(const char* path, int flags, int& fd) override {
#ifdef _WIN32
        const std::wstring name = WideFileName(path);
        if ((flags & kOpenItself) != 0)
            return OpenItself(name, flags, fd);
        fd = ::_wopen(name.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        // Windows refuses a folder as it refuses a file this user may not
        // open; the save tells the two apart as POSIX does.
        if (fd < 0 && errno == EACCES) {
            const DWORD attributes = GetFileAttributesW(name.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return EISDIR;
        }
#else
        fd = ::open(path, flags, 0666);
#endif
        return fd < 0 ? errno : 0;
    }

    int Read(int fd, void* buffer, std::size_t size, std::size_t& got) override {
#ifdef _WIN32
        // The size is cut before the cast to unsigned, which could otherwise lose its high bits.
        // ReadFully asks again for the rest.
        const int result =
            ::_read(fd, buffer, unsigned(size > kWindowsChunk ? kWindowsChunk : size));
#else
        const ssize_t result = ::read(fd, buffer, size);
#endif
        // A failed call gives a count of 0, so that its -1 never becomes a huge unsigned size.
        got = result < 0 ? 0 : static_cast<std::size_t>(result);
        return result < 0 ? errno : 0;
    }

    int Write(int fd, const void* data, std::size_t size, std::size_t& put) override {
#ifdef _WIN32
        const int result =
            ::_write(fd, data, unsigned(size > kWindowsChunk ? kWindowsChunk : size));
#else
        const ssize_t result = ::write(fd, data, size);
#endif
        put = result < 0 ? 0 : static_cast<std::size_t>(result);
        return result < 0 ? errno : 0;
    }

    int Sync(int fd) override {
#ifdef _WIN32
        return ::_commit(fd) == 0 ? 0 : errno;
#else
        return ::fsync(fd) == 0 ? 0 : errno;
#endif
    }

    int Close(int fd) override {
#ifdef _WIN32
        return ::_close(fd) == 0 ? 0 : errno;
#else
        return ::close(fd) == 0 ? 0 : errno;
#endif
    }

    int FileStatus(int fd, TFileInfo& info) override {
        TStat st{};
#ifdef _WIN32
        const int err = TakeInfo(::_fstat64(fd, &st), st, info);
        if (err == 0)
            TakeIdentity(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), info);
        return err;
#elif defined(__linux__)
        (void)st;
        return StatusOf(fd, "", AT_EMPTY_PATH, info);
#else
        return TakeInfo(::fstat(fd, &st), st, info);
#endif
    }

    int PathStatus(const char* path, TFileInfo& info) override {
        TStat st{};
#ifdef _WIN32
        const std::wstring name = WideFileName(path);
        const int err = TakeInfo(::_wstat64(name.c_str(), &st), st, info);
        if (err == 0) {
            // Opened for no access, only to be told which file it is.
            const HANDLE handle = CreateFileW(
                name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            TakeIdentity(handle, info);
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
        }
        return err;
#elif defined(__linux__)
        (void)st;
        return StatusOf(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, info);
#else
        return TakeInfo(::lstat(path, &st), st, info);
#endif
    }

    int ReadLink(const char* path, char* buffer, std::size_t size, std::size_t& length) override;
    int ChangeOwner(int fd, std::uint32_t owner, std::uint32_t group) override;
    int ChangeMode(int fd, std::uint32_t mode) override;
    int Link(const char* existing, const char* newPath) override;
    int LinkOpen(int fd, const char* newPath) override;
    int Truncate(int fd, std::uint64_t size) override;
    int ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
               std::size_t& got) override;
    int WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& put) override;
    int LockByte(int fd, std::uint64_t position, bool exclusive) override;

    int Rename(const char* from, const char* to) override {
#ifdef _WIN32
        return ::_wrename(WideFileName(from).c_str(), WideFileName(to).c_str()) == 0 ? 0 : errno;
#else
        return std::rename(from, to) == 0 ? 0 : errno;
#endif
    }

    int Unlink(const char* path) override {
#ifdef _WIN32
        return ::_wunlink(WideFileName(path).c_str()) == 0 ? 0 : errno;
#else
        return ::unlink(path) == 0 ? 0 : errno;
#endif
    }
};

#ifdef _WIN32
int TSystemFileCalls::ReadLink(const char*, char*, std::size_t, std::size_t& length) {
    length = 0;
    return ENOSYS;
}

int TSystemFileCalls::ChangeOwner(int, std::uint32_t, std::uint32_t) {
    return ENOSYS;
}

int TSystemFileCalls::ChangeMode(int, std::uint32_t) {
    return ENOSYS;
}

int TSystemFileCalls::Link(const char*, const char*) {
    return ENOSYS;
}

int TSystemFileCalls::LinkOpen(int, const char*) {
    return ENOSYS;
}

int TSystemFileCalls::Truncate(int fd, std::uint64_t size) {
    return ::_chsize_s(fd, static_cast<__int64>(size));
}

int TSystemFileCalls::ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                             std::size_t& got) {
    got = 0;
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        return errno;
    return Read(fd, buffer, size, got);
}

int TSystemFileCalls::WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                              std::size_t& put) {
    put = 0;
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        return errno;
    return Write(fd, data, size, put);
}

int TSystemFileCalls::LockByte(int fd, std::uint64_t position, bool exclusive) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), flags, 0, 1, 0, &at) != 0)
        return 0;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EAGAIN : ENOLCK;
}
#else
int TSystemFileCalls::ReadLink(const char* path, char* buffer, std::size_t size,
                               std::size_t& length) {
    const ssize_t result = ::readlink(path, buffer, size);
    length = result < 0 ? 0 : static_cast<std::size_t>(result);
    return result < 0 ? errno : 0;
}

int TSystemFileCalls::ChangeOwner(int fd, std::uint32_t owner, std::uint32_t group) {
    return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

int TSystemFileCalls::ChangeMode(int fd, std::uint32_t mode) {
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int TSystemFileCalls::Link(const char* existing, const char* newPath) {
    return ::link(existing, newPath) == 0 ? 0 : errno;
}

int TSystemFileCalls::LinkOpen(int fd, const char* newPath) {
#ifdef __linux__
    // The descriptor itself needs a privilege; its name in /proc does not.
    if (::linkat(fd, "", AT_FDCWD, newPath, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, newPath, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
#else
    (void)fd;
    (void)newPath;
    return ENOSYS;
#endif
}

int TSystemFileCalls::Truncate(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int TSystemFileCalls::ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                             std::size_t& got) {
    const ssize_t result = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    got = result < 0 ? 0 : static_cast<std::size_t>(result);
    return result < 0 ? errno : 0;
}

int TSystemFileCalls::WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                              std::size_t& put) {
    const ssize_t result = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    put = result < 0 ? 0 : static_cast<std::size_t>(result);
    return result < 0 ? errno : 0;
}

int TSystemFileCalls::LockByte(int fd, std::uint64_t position, bool exclusive) {
    // Locks of the open file description, not of the process: two holders in
    // one process exclude each other too, and closing another descriptor of
    // the file keeps them.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(position);
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    return errno == EACCES ? EAGAIN : errno;
}
#endif

TSystemFileCalls SystemCalls;
// The process's, not a catalogue's: the lock, the records and the poster
// files are written through it by calls that no catalogue reaches, and a
// test's layer (a failing disk, a kill at a call) stands for the whole disk.
std::atomic<TFileCalls*> CurrentCalls{&SystemCalls};

// Opens through the current calls and tries again after a signal. O_CLOEXEC keeps a program
// started by exec from inheriting the descriptor.
int OpenFile(const char* path, int flags, int& fd) {
#ifdef _WIN32
    return FileCalls().Open(path, flags, fd);
#else
    for (;;) {
        if (const int err = FileCalls().Open(path, flags | O_CLOEXEC, fd); err != EINTR)
            return err;
    }
#endif
}

} // namespace

TFileCalls& SystemFileCalls() {
    return SystemCalls;
}

TFileCalls& FileCalls() {
    // The acquire pairs with the release in ReplaceFileCalls, so a thread that sees a new object
    // also sees it fully built.
    return *CurrentCalls.load(std::memory_order_acquire);
}

TFileCalls& ReplaceFileCalls(TFileCalls& calls) {
    return *CurrentCalls.exchange(&calls, std::memory_order_acq_rel);
}

int OpenReadWrite(const char* path, int& fd) {
#ifdef _WIN32
    return OpenFile(path, O_RDWR, fd);
#else
    // A FIFO in a catalogue file's place then fails at the read instead of
    // waiting for ever; a file reads as before.
    return OpenFile(path, O_RDWR | O_NONBLOCK, fd);
#endif
}

int OpenReadOnly(const char* path, int& fd) {
#ifdef _WIN32
    return OpenFile(path, O_RDONLY, fd);
#else
    return OpenFile(path, O_RDONLY | O_NONBLOCK, fd);
#endif
}

int CreateTruncated(const char* path, int& fd) {
#ifdef _WIN32
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, fd);
#else
    // Callers clear the name first; whatever took it again since is never
    // written through (a link) nor waited on (a FIFO without a reader).
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, fd);
#endif
}

int OpenNoFollow(const char* path, bool forWriting, int& fd) {
    const int access = forWriting ? O_RDWR | O_CREAT : O_RDONLY;
#ifdef _WIN32
    return OpenFile(path, access | kOpenItself, fd);
#else
    return OpenFile(path, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, fd);
#endif
}

int CreateNew(const char* path, int& fd) {
    return OpenFile(path, O_WRONLY | O_CREAT | O_EXCL, fd);
}

int CreateUnnamed(const char* folder, int& fd) {
#ifdef O_TMPFILE
    return OpenFile(folder, O_WRONLY | O_TMPFILE, fd);
#else
    (void)folder;
    fd = -1;
    return ENOSYS;
#endif
}

int NameUnnamed(int fd, const char* path) {
    for (;;) {
        if (const int err = FileCalls().LinkOpen(fd, path); err != EINTR)
            return err;
    }
}

namespace {

// The loops of the whole reads and writes, plain or at an offset: readSome and
// writeSome make one call for the bytes from done on.
template <typename TReadSome>
int ReadEvery(std::size_t size, std::size_t& done, TReadSome readSome) {
    done = 0;
    while (done < size) {
        std::size_t got = 0;
        const int err = readSome(done, got);
        if (err == EINTR)
            continue;
        if (err != 0)
            return err;
        if (got == 0)
            break;
        done += got;
    }
    return 0;
}

template <typename TWriteSome> int WriteEvery(std::size_t size, TWriteSome writeSome) {
    for (std::size_t done = 0; done < size;) {
        std::size_t written = 0;
        const int err = writeSome(done, written);
        if (err == EINTR)
            continue;
        if (err != 0)
            return err;
        if (written == 0)
            return ENOSPC;
        done += written;
    }
    return 0;
}

} // namespace

int ReadFully(int fd, void* buffer, std::size_t size, std::size_t& done) {
    char* bytes = static_cast<char*>(buffer);
    return ReadEvery(size, done, [&](std::size_t from, std::size_t& got) {
        return FileCalls().Read(fd, bytes + from, size - from, got);
    });
}

// Success may leave written below size; the caller has to go on from there.
int WriteSome(int fd, const void* data, std::size_t size, std::size_t& written) {
    for (;;) {
        const int err = FileCalls().Write(fd, data, size, written);
        if (err != EINTR)
            return err;
    }
}

int WriteFully(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    return WriteEvery(size, [&](std::size_t from, std::size_t& written) {
        return FileCalls().Write(fd, bytes + from, size - from, written);
    });
}

int ReadFullyAt(int fd, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& done) {
    char* bytes = static_cast<char*>(buffer);
    return ReadEvery(size, done, [&](std::size_t from, std::size_t& got) {
        return FileCalls().ReadAt(fd, bytes + from, size - from, offset + from, got);
    });
}

int WriteFullyAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const char* bytes = static_cast<const char*>(data);
    return WriteEvery(size, [&](std::size_t from, std::size_t& written) {
        return FileCalls().WriteAt(fd, bytes + from, size - from, offset + from, written);
    });
}

int TruncateFile(int fd, std::uint64_t size) {
    for (;;) {
        if (const int err = FileCalls().Truncate(fd, size); err != EINTR)
            return err;
    }
}

int SyncFile(int fd) {
#ifdef _WIN32
    return FileCalls().Sync(fd);
#else
    for (;;) {
        if (const int err = FileCalls().Sync(fd); err != EINTR)
            return err;
    }
#endif
}

// A second close could hit a descriptor that another thread has meanwhile been given under the
// same number.
int CloseFile(int fd) {
    const int err = FileCalls().Close(fd);
#ifdef _WIN32
    return err;
#else
    // After an interrupted close the descriptor is gone on Linux; it is not retried.
    return err == EINTR ? 0 : err;
#endif
}

// A failed close goes unreported here; a caller that must know of it calls Close first.
TOpenFile::~TOpenFile() {
    if (fd >= 0)
        CloseFile(fd);
}

int TOpenFile::Close() {
    const int err = CloseFile(fd);
    // Cleared even when the close failed, so that the destructor does not close the number again.
    fd = -1;
    return err;
}

int FileInfo(int fd, TFileInfo& info) {
    return FileCalls().FileStatus(fd, info);
}

int PathInfo(const char* path, TFileInfo& info) {
    return FileCalls().PathStatus(path, info);
}

bool SameFile(const TFileInfo& a, const TFileInfo& b) {
#ifdef _WIN32
    // No file has the index 0: it stands for a file whose identity is unknown.
    if (a.Inode == 0 || b.Inode == 0)
        return false;
#endif
    return a.Device == b.Device && a.Inode == b.Inode;
}

// Follows the chain one link at a time, with target holding the name reached so far.
int ResolveLinks(const std::string& path, std::string& target) {
    target = path;
#ifndef _WIN32
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        TFileInfo info;
        // A name whose lookup fails also ends the chain with success, which lets a link to a file
        // not yet made be resolved.
        if (PathInfo(target.c_str(), info) != 0 || !info.Link)
            return 0;
        char buffer[4096];
        std::size_t length = 0;
        if (const int err = FileCalls().ReadLink(target.c_str(), buffer, sizeof buffer, length);
            err != 0)
            return err;
        // This also keeps next.front() below from meeting an empty string.
        if (length == 0)
            return ENOENT;
        // readlink cuts a long text without an error, so a full buffer may hold only part of it.
        if (length == sizeof buffer)
            return ENAMETOOLONG;
        const std::string next(buffer, length);
        // A relative link names a file beside the link.
        const std::size_t slash = target.rfind('/');
        // Text "../c" read from "a/b/link" gives "a/b/../c"; "/x/y" replaces the whole name, and a
        // link name without a slash has no folder to keep.
        if (next.front() == '/' || slash == std::string::npos)
            target = next;
        else
            target = target.substr(0, slash + 1) + next;
    }
    // Links that lead round in a circle end here.
    return ELOOP;
#else
    return 0;
#endif
}

// Steps already made are not undone when a later one fails. The mask 07777 drops the file type
// from the mode: 0100644 gives 0644.
int CopyAccessRights(int fromFd, int toFd) {
#ifdef _WIN32
    (void)fromFd;
    (void)toFd;
    return 0;
#else
    TFileInfo old;
    TFileInfo created;
    if (const int err = FileInfo(fromFd, old); err != 0)
        return err;
    if (const int err = FileInfo(toFd, created); err != 0)
        return err;
    // Skipped when both already match, so that a refused change of owner matters only where there
    // is one to make.
    if (old.Owner != created.Owner || old.Group != created.Group) {
        if (const int err = FileCalls().ChangeOwner(toFd, old.Owner, old.Group); err != 0)
            return err;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    return FileCalls().ChangeMode(toFd, old.Mode & 07777);
#endif
}

int LinkFile(const char* existing, const char* newPath) {
#ifdef _WIN32
    (void)existing;
    (void)newPath;
    return ENOSYS;
#else
    return FileCalls().Link(existing, newPath);
#endif
}

int RenameFile(const char* from, const char* to) {
    return FileCalls().Rename(from, to);
}

int UnlinkFile(const char* path) {
    return FileCalls().Unlink(path);
}

int LockFileByte(int fd, std::uint64_t position, bool exclusive) {
    for (;;) {
        if (const int err = FileCalls().LockByte(fd, position, exclusive); err != EINTR)
            return err;
    }
}

int SyncFolder(const char* path) {
#ifdef _WIN32
    // Windows makes a renamed entry durable with the file system's own journal.
    (void)path;
    return 0;
#else
    // A folder this user may not read cannot be flushed by them; the
    // save goes on without it.
    TOpenFile folder;
    // O_DIRECTORY makes the open fail when the path names something other than a folder.
    if (const int err = OpenFile(path, O_RDONLY | O_DIRECTORY, folder.fd); err != 0)
        return err == EACCES ? 0 : err;
    const int err = FileCalls().Sync(folder.fd);
    // These two codes are how a file system says that it cannot flush a folder; others, such as
    // EIO, reach the caller.
    return err == EINVAL || err == ENOTSUP ? 0 : err;
#endif
}
