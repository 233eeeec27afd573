#include "filecalls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// --- the kill points of the tests ---

int CallsSoFar = 0;
int KillCall = 0;
bool KillAfter = false;
int RenameFailure = 0;
int UnlinkFailure = 0;

[[noreturn]] void KillNow() {
#ifdef _WIN32
    std::_Exit(9);
#else
    std::raise(SIGKILL);
    std::_Exit(9);
#endif
}

// Wraps one system call, so that a test can end the process on either side of it.
class TSystemCall {
public:
    TSystemCall() : number_(++CallsSoFar) {
        if (number_ == KillCall && !KillAfter)
            KillNow();
    }
    TSystemCall(const TSystemCall&) = delete;
    TSystemCall& operator=(const TSystemCall&) = delete;
    ~TSystemCall() {
        if (number_ == KillCall && KillAfter)
            KillNow();
    }

private:
    int number_;
};

// --- the calls ---

#ifdef _WIN32
int OpenFile(const char* path, int flags, int& fd) {
    TSystemCall call;
    fd = ::_open(path, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? errno : 0;
}
#else
int OpenFile(const char* path, int flags, int& fd) {
    for (;;) {
        TSystemCall call;
        fd = ::open(path, flags | O_CLOEXEC, 0666);
        if (fd >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}
#endif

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
#endif
    return 0;
}

} // namespace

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
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, fd);
}

int ReadFully(int fd, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    char* bytes = static_cast<char*>(buffer);
    while (done < size) {
        TSystemCall call;
#ifdef _WIN32
        const unsigned chunk = size - done > 0x40000000u ? 0x40000000u : unsigned(size - done);
        const int got = ::_read(fd, bytes + done, chunk);
#else
        const ssize_t got = ::read(fd, bytes + done, size - done);
#endif
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

int WriteSome(int fd, const void* data, std::size_t size, std::size_t& written) {
    written = 0;
    for (;;) {
        TSystemCall call;
#ifdef _WIN32
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
        const int put = ::_write(fd, data, chunk);
#else
        const ssize_t put = ::write(fd, data, size);
#endif
        if (put >= 0) {
            written = static_cast<std::size_t>(put);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int SyncFile(int fd) {
#ifdef _WIN32
    TSystemCall call;
    return ::_commit(fd) == 0 ? 0 : errno;
#else
    for (;;) {
        TSystemCall call;
        if (::fsync(fd) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
#endif
}

int CloseFile(int fd) {
    TSystemCall call;
#ifdef _WIN32
    return ::_close(fd) == 0 ? 0 : errno;
#else
    // After an interrupted close the descriptor is gone on Linux; it is not retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
#endif
}

TOpenFile::~TOpenFile() {
    if (fd >= 0)
        CloseFile(fd);
}

int TOpenFile::Close() {
    const int err = CloseFile(fd);
    fd = -1;
    return err;
}

int FileInfo(int fd, TFileInfo& info) {
    TSystemCall call;
    TStat st{};
#ifdef _WIN32
    const int result = ::_fstat64(fd, &st);
#else
    const int result = ::fstat(fd, &st);
#endif
    return TakeInfo(result, st, info);
}

int PathInfo(const char* path, TFileInfo& info) {
    TSystemCall call;
    TStat st{};
#ifdef _WIN32
    const int result = ::_stat64(path, &st);
#else
    const int result = ::lstat(path, &st);
#endif
    return TakeInfo(result, st, info);
}

bool SameFile(const TFileInfo& a, const TFileInfo& b) {
#ifdef _WIN32
    (void)a;
    (void)b;
    return false;
#else
    return a.Device == b.Device && a.Inode == b.Inode;
#endif
}

int ResolveLinks(const std::string& path, std::string& target) {
    target = path;
#ifndef _WIN32
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        TFileInfo info;
        if (PathInfo(target.c_str(), info) != 0 || !info.Link)
            return 0;
        char buffer[4096];
        ssize_t length = 0;
        {
            TSystemCall call;
            length = ::readlink(target.c_str(), buffer, sizeof buffer);
        }
        if (length < 0)
            return errno;
        if (length == 0)
            return ENOENT;
        if (static_cast<std::size_t>(length) == sizeof buffer)
            return ENAMETOOLONG;
        const std::string next(buffer, static_cast<std::size_t>(length));
        // A relative link names a file beside the link.
        const std::size_t slash = target.rfind('/');
        if (next.front() == '/' || slash == std::string::npos)
            target = next;
        else
            target = target.substr(0, slash + 1) + next;
    }
    return ELOOP;
#else
    return 0;
#endif
}

int CopyAccessRights(int fromFd, int toFd) {
#ifdef _WIN32
    (void)fromFd;
    (void)toFd;
    return 0;
#else
    struct stat old {};
    struct stat created {};
    {
        TSystemCall call;
        if (::fstat(fromFd, &old) != 0)
            return errno;
    }
    {
        TSystemCall call;
        if (::fstat(toFd, &created) != 0)
            return errno;
    }
    if (old.st_uid != created.st_uid || old.st_gid != created.st_gid) {
        TSystemCall call;
        if (::fchown(toFd, old.st_uid, old.st_gid) != 0)
            return errno;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    TSystemCall call;
    return ::fchmod(toFd, old.st_mode & 07777) == 0 ? 0 : errno;
#endif
}

int LinkFile(const char* existing, const char* newPath) {
#ifdef _WIN32
    (void)existing;
    (void)newPath;
    return ENOSYS;
#else
    TSystemCall call;
    return ::link(existing, newPath) == 0 ? 0 : errno;
#endif
}

int RenameFile(const char* from, const char* to) {
    if (RenameFailure != 0)
        return RenameFailure;
    TSystemCall call;
    return std::rename(from, to) == 0 ? 0 : errno;
}

int UnlinkFile(const char* path) {
    if (UnlinkFailure != 0)
        return UnlinkFailure;
    TSystemCall call;
#ifdef _WIN32
    return ::_unlink(path) == 0 ? 0 : errno;
#else
    return ::unlink(path) == 0 ? 0 : errno;
#endif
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
    if (const int err = OpenFile(path, O_RDONLY | O_DIRECTORY, folder.fd); err != 0)
        return err == EACCES ? 0 : err;
    TSystemCall call;
    return ::fsync(folder.fd) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
#endif
}

void filecalls_testing::KillAtCall(int call, bool after) {
    CallsSoFar = 0;
    KillCall = call;
    KillAfter = after;
}

int filecalls_testing::CallsMade() {
    return CallsSoFar;
}

void filecalls_testing::FailEvery(TFailingCall call, int error) {
    (call == TFailingCall::Rename ? RenameFailure : UnlinkFailure) = error;
}
