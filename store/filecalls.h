// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the save needs to know of a file.
struct TFileInfo {
    bool Regular = false;
    bool Link = false; // a symbolic link itself (PathInfo only)
    std::uint64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    // When the file was made on this machine, in nanoseconds since 1970; 0
    // where the system does not tell (Windows, some file systems).
    std::uint64_t Born = 0;
    // The owner, the group and the access rights (never on Windows).
    std::uint32_t Owner = 0;
    std::uint32_t Group = 0;
    std::uint32_t Mode = 0;
    // The names the file has (hard links); 0 where the system does not tell.
    std::uint32_t Links = 0;
};

// The system calls under the calls below, one method a system call, each
// returning 0 or the errno value of its failure; an interrupted call is
// returned as such (EINTR), for the caller to retry.
class TFileCalls {
public:
    TFileCalls() = default;
    TFileCalls(const TFileCalls&) = delete;
    TFileCalls& operator=(const TFileCalls&) = delete;
    virtual ~TFileCalls() = default;

    // The system's flags (O_RDWR, O_CREAT...); a new file gets 0666 less the umask.
    virtual int Open(const char* path, int flags, int& fd) = 0;
    // One read: got is 0 at the end of the file.
    virtual int Read(int fd, void* buffer, std::size_t size, std::size_t& got) = 0;
    virtual int Write(int fd, const void* data, std::size_t size, std::size_t& put) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int FileStatus(int fd, TFileInfo& info) = 0;
    // A symbolic link itself, not followed.
    virtual int PathStatus(const char* path, TFileInfo& info) = 0;
    // The link's text, not ended by a 0; length == size may mean cut off.
    virtual int ReadLink(const char* path, char* buffer, std::size_t size, std::size_t& length) = 0;
    virtual int ChangeOwner(int fd, std::uint32_t owner, std::uint32_t group) = 0;
    virtual int ChangeMode(int fd, std::uint32_t mode) = 0;
    virtual int Link(const char* existing, const char* newPath) = 0;
    // A name for the open file, made without one (O_TMPFILE).
    virtual int LinkOpen(int fd, const char* newPath) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    // The file cut, or made longer, to size bytes.
    virtual int Truncate(int fd, std::uint64_t size) = 0;
    // One read or write at offset; got is 0 at the end of the file.
    virtual int ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                       std::size_t& got) = 0;
    virtual int WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                        std::size_t& put) = 0;
    // An advisory lock on the byte at position, shared or exclusive, taken
    // without waiting; EAGAIN while another holder keeps it. Held until the
    // descriptor is closed (on POSIX, one of the open file description: two
    // descriptors of one process exclude each other).
    virtual int LockByte(int fd, std::uint64_t position, bool exclusive) = 0;
};

// The operating system's own calls.
TFileCalls& SystemFileCalls();
// The calls that the functions below make: the system's own unless others
// were put in their place.
TFileCalls& FileCalls();
// Puts `calls` in the place of the current ones, which it returns (to be put
// back, or to be passed on to by a layer over them). The tests put layers
// there that fail chosen calls or end the process at one.
TFileCalls& ReplaceFileCalls(TFileCalls& calls);

// The file calls that the catalogue files need, in one place, each made
// through FileCalls(). Each returns 0 or the errno value of its failure, so the caller can name the
// error; an interrupted call is retried.

// Opens for reading and writing; a FIFO does not hold the open up.
int OpenReadWrite(const char* path, int& fd);
// Opens an existing file for reading; a FIFO does not hold the open up.
int OpenReadOnly(const char* path, int& fd);
// Creates the file, or empties it if it exists; a symbolic link or a FIFO of
// that name fails it (ELOOP, ENXIO) instead of being written through or waited on.
int CreateTruncated(const char* path, int& fd);
// Creates a file that is not there yet, for writing: any name already taken
// (a file, a link, a FIFO) fails it with EEXIST, and nothing is written
// through it.
int CreateNew(const char* path, int& fd);
// Opens the name itself, never a file it links to (ELOOP for a symbolic link,
// or on Windows the link itself opened), without blocking on a FIFO and
// without taking a terminal: for reading, or for reading and writing, made
// where it is missing.
int OpenNoFollow(const char* path, bool forWriting, int& fd);
// Creates a file in the folder, for writing, that has no name until
// NameUnnamed gives it one: a process cut off before leaves nothing behind.
// Fails (EOPNOTSUPP, EISDIR, ENOSYS...) where the system or the file system
// cannot; the caller then creates a named file.
int CreateUnnamed(const char* folder, int& fd);
// Gives the file that CreateUnnamed made its name.
int NameUnnamed(int fd, const char* path);

// Reads until size bytes are in or the file ends; done counts the bytes read,
// also when an error stops the reading.
int ReadFully(int fd, void* buffer, std::size_t size, std::size_t& done);
// One write call: it may write fewer bytes than asked.
int WriteSome(int fd, const void* data, std::size_t size, std::size_t& written);
// Writes every byte, call after call; a call that writes nothing ends it with
// ENOSPC, as a full disk would.
int WriteFully(int fd, const void* data, std::size_t size);
// Reads at offset until size bytes are in or the file ends.
int ReadFullyAt(int fd, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& done);
// Writes every byte at offset on, as WriteFully does.
int WriteFullyAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
// Cuts the file to size bytes.
int TruncateFile(int fd, std::uint64_t size);
// Flushes the file's data to the disk.
int SyncFile(int fd);
int CloseFile(int fd);

// Owns an open descriptor, so that an error path that returns early leaves
// no file open; Close closes at once and reports the failure.
class TOpenFile {
public:
    TOpenFile() = default;
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    ~TOpenFile();
    int Close();
    int fd = -1;
};

// The file behind a descriptor.
int FileInfo(int fd, TFileInfo& info);
// The name itself: a symbolic link is not followed.
int PathInfo(const char* path, TFileInfo& info);
// Whether the two are one file under two names (never on systems without links).
bool SameFile(const TFileInfo& a, const TFileInfo& b);

// The name a chain of symbolic links ends at; the path itself when it is no
// link, or when the chain ends at a name that does not exist yet.
int ResolveLinks(const std::string& path, std::string& target);

// Gives the file behind toFd the owner, group and access rights of the file
// behind fromFd; fails (EPERM) where this user may not give them.
int CopyAccessRights(int fromFd, int toFd);

// A second name for an existing file; fails where the file system has no links.
int LinkFile(const char* existing, const char* newPath);
// Renames; an existing file of the new name is replaced at once where the
// system allows it (POSIX), elsewhere the new name must be free.
int RenameFile(const char* from, const char* to);
// Removes a file or a symbolic link itself, never a folder.
int UnlinkFile(const char* path);
// Locks one byte of the file, shared or exclusive, without waiting: 0 when
// taken, EAGAIN while another holder keeps it, another errno value where the
// system has no such locks here (a file system without them).
int LockFileByte(int fd, std::uint64_t position, bool exclusive);
// Makes the folder's entries (new names, renames, removals) durable; a file
// system that cannot flush a folder, or a folder this user may not read,
// counts as done.
int SyncFolder(const char* path);
