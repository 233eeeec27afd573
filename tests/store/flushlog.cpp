// SPDX-License-Identifier: GPL-3.0-or-later
#include "flushlog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Replaces fsync and fdatasync for the process: each passes the call to the kernel and, when that
// succeeds, notes the flush before it returns. An empty LogFolder, as before StartFlushLog, turns
// the noting off. A file is copied under the next number of Copies and a folder is listed by name
// and inode; then one line goes into the event log.
std::string LogFolder;
int Copies = 0;

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than it is given, so the loop goes on from where it stopped.
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0)
            return;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void AppendLine(const std::string& line) {
    const int log =
        ::open((LogFolder + "/events").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    WriteAll(log, line.data(), line.size());
    ::close(log);
}

// Keeps the inode allocated, so that a file created later never gets its number.
void KeepOpen(const std::string& path) {
    (void)::open(path.c_str(), O_PATH | O_CLOEXEC);
}

void NoteFile(int fd, ino_t inode) {
    const std::string copy = std::to_string(++Copies);
    // Opening through /proc gives a descriptor of its own that can read, even where the caller's
    // was opened only for writing.
    const int from = ::open(DescriptorPath(fd).c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open((LogFolder + "/" + copy).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    char chunk[65536];
    off_t offset = 0;
    // pread takes its offset as an argument, and a short read moves it only by the bytes that
    // came.
    for (ssize_t got; to >= 0 && (got = ::pread(from, chunk, sizeof chunk, offset)) > 0;
         offset += got)
        WriteAll(to, chunk, static_cast<std::size_t>(got));
    ::close(from);
    ::close(to);
    KeepOpen(DescriptorPath(fd));
    // The line comes last, so a kill during the copying leaves a copy that no line names, never a
    // line for a half-made copy.
    AppendLine("F " + std::to_string(inode) + " " + copy + "\n");
}

void NoteFolder(int fd) {
    char target[4096];
    // readlink writes no ending zero, so the text is built from the length it returns.
    const ssize_t length = ::readlink(DescriptorPath(fd).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return;
    const std::string folder(target, static_cast<std::size_t>(length));
    std::string line = "D " + folder;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string path = folder + "/" + entry->d_name;
            struct stat info {};
            // lstat does not follow links, so symbolic links are left out, as are subfolders and
            // the dot entries.
            if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            KeepOpen(path);
            line += " " + std::string(entry->d_name) + " " + std::to_string(info.st_ino);
        }
        ::closedir(entries);
    }
    AppendLine(line + "\n");
}

void NoteFlush(int fd) {
    struct stat info {};
    if (LogFolder.empty() || ::fstat(fd, &info) != 0)
        return;
    // The noting makes system calls of its own; the caller of a flush that succeeded should not
    // see their errno.
    const int saved = errno;
    if (S_ISDIR(info.st_mode))
        NoteFolder(fd);
    else if (S_ISREG(info.st_mode))
        NoteFile(fd, info.st_ino);
    errno = saved;
}

} // namespace

void StartFlushLog(const std::string& folder) {
    LogFolder = folder;
}

// The flushes of the whole process, the store's and the libraries' alike, are
// taken over here and passed on to the kernel.
extern "C" int fsync(int fd) {
    // The raw system call is needed because a call to fsync here would come back to this function.
    const int result = static_cast<int>(::syscall(SYS_fsync, fd));
    if (result == 0)
        NoteFlush(fd);
    return result;
}

extern "C" int fdatasync(int fd) {
    const int result = static_cast<int>(::syscall(SYS_fdatasync, fd));
    if (result == 0)
        NoteFlush(fd);
    return result;
}
