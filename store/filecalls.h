#pragma once

#include <cstddef>

// The operating system's file calls that the catalogue files need, in one place.
// Each returns 0 or the errno value of its failure, so the caller can name the
// error; an interrupted call is retried.

int OpenReadWrite(const char* path, int& fd);
// Opens an existing file for writing without changing it.
int OpenWriteOnly(const char* path, int& fd);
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

// Gives the file behind toFd the access rights of the file behind fromFd.
int CopyAccessRights(int fromFd, int toFd);

// A second name for an existing file; fails where the file system has no links.
int LinkFile(const char* existing, const char* newPath);
// Renames; an existing file of the new name is replaced at once where the
// system allows it (POSIX), elsewhere the new name must be free.
int RenameFile(const char* from, const char* to);
int RemoveFile(const char* path);
// Removes a file or a symbolic link itself, never a folder.
int UnlinkFile(const char* path);
// Makes the folder's entries (renames) durable; best effort.
void SyncFolder(const char* path);
