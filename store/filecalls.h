#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The operating system's file calls that the catalogue files need, in one place.
// Each returns 0 or the errno value of its failure, so the caller can name the
// error; an interrupted call is retried.

// Opens for reading and writing; a FIFO does not hold the open up.
int OpenReadWrite(const char* path, int& fd);
// Opens an existing file for reading; a FIFO does not hold the open up.
int OpenReadOnly(const char* path, int& fd);
// Creates the file, or empties it if it exists.
int CreateTruncated(const char* path, int& fd);

// Reads until size bytes are in or the file ends; done counts the bytes read,
// also when an error stops the reading.
int ReadFully(int fd, void* buffer, std::size_t size, std::size_t& done);
// One write call: it may write fewer bytes than asked.
int WriteSome(int fd, const void* data, std::size_t size, std::size_t& written);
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

// What the save needs to know of a file.
struct TFileInfo {
    bool Regular = false;
    bool Link = false; // a symbolic link itself (PathInfo only)
    std::uint64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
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
// Makes the folder's entries (new names, renames, removals) durable; a file
// system that cannot flush a folder, or a folder this user may not read,
// counts as done.
int SyncFolder(const char* path);

// A hook for the tests that kill a save at each of its system calls; nothing
// else uses it.
namespace filecalls_testing {

// Counts the system calls from now on, and ends the process with SIGKILL just
// before (or just after, with `after`) the call-th of them; 0 kills at none.
void KillAtCall(int call, bool after);
// The system calls made since the last KillAtCall.
int CallsMade();

// Makes every call of that kind fail with the errno value `error` from now on,
// as on a medium this user may not change even as root; 0 ends it.
enum class TFailingCall { Rename, Unlink };
void FailEvery(TFailingCall call, int error);

} // namespace filecalls_testing
