#include "filecalls.h"

#include <cerrno>
#include <cstdio>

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

#ifdef _WIN32
int OpenFile(const char* path, int flags, int& fd) {
    fd = ::_open(path, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? errno : 0;
}
#else
int OpenFile(const char* path, int flags, int& fd) {
    do
        fd = ::open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}
#endif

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

int OpenWriteOnly(const char* path, int& fd) {
    return OpenFile(path, O_WRONLY, fd);
}

int CreateTruncated(const char* path, int& fd) {
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, fd);
}

int ReadFully(int fd, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    char* bytes = static_cast<char*>(buffer);
    while (done < size) {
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
    return ::_commit(fd) == 0 ? 0 : errno;
#else
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
#endif
}

int CloseFile(int fd) {
#ifdef _WIN32
    return ::_close(fd) == 0 ? 0 : errno;
#else
    // After an interrupted close the descriptor is gone on Linux; it is not retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
#endif
}

int CopyAccessRights(int fromFd, int toFd) {
#ifdef _WIN32
    (void)fromFd;
    (void)toFd;
    return 0;
#else
    struct stat old {};
    if (::fstat(fromFd, &old) != 0)
        return errno;
    return ::fchmod(toFd, old.st_mode & 07777) == 0 ? 0 : errno;
#endif
}

int LinkFile(const char* existing, const char* newPath) {
#ifdef _WIN32
    (void)existing;
    (void)newPath;
    return ENOSYS;
#else
    return ::link(existing, newPath) == 0 ? 0 : errno;
#endif
}

int RenameFile(const char* from, const char* to) {
    return std::rename(from, to) == 0 ? 0 : errno;
}

int RemoveFile(const char* path) {
    return std::remove(path) == 0 ? 0 : errno;
}

int UnlinkFile(const char* path) {
#ifdef _WIN32
    return ::_unlink(path) == 0 ? 0 : errno;
#else
    return ::unlink(path) == 0 ? 0 : errno;
#endif
}

void SyncFolder(const char* path) {
#ifdef _WIN32
    (void)path;
#else
    int fd = -1;
    if (OpenFile(path, O_RDONLY | O_DIRECTORY, fd) == 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}
