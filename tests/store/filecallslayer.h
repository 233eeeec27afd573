// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/filecalls.h"

#include <functional>

// Which of the file calls a call is.
enum class TFileCall {
    Open,
    Read,
    Write,
    Sync,
    Close,
    FileStatus,
    PathStatus,
    ReadLink,
    ChangeOwner,
    ChangeMode,
    Link,
    Rename,
    Unlink,
    Truncate,
    ReadAt,
    WriteAt,
    LockByte
};

// A layer over the store's file calls: while it lives it stands in their
// place and passes every call on to the calls it replaced, each through
// Pass. A test's layer overrides Pass to see every call, or a call itself to
// change what that call does. Layers go in the reverse order they came.
class TFileCallsLayer : public TFileCalls {
public:
    TFileCallsLayer();
    ~TFileCallsLayer() override;

    int Open(const char* path, int flags, int& fd) override;
    int Read(int fd, void* buffer, std::size_t size, std::size_t& got) override;
    int Write(int fd, const void* data, std::size_t size, std::size_t& put) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int FileStatus(int fd, TFileInfo& info) override;
    int PathStatus(const char* path, TFileInfo& info) override;
    int ReadLink(const char* path, char* buffer, std::size_t size, std::size_t& length) override;
    int ChangeOwner(int fd, std::uint32_t owner, std::uint32_t group) override;
    int ChangeMode(int fd, std::uint32_t mode) override;
    int Link(const char* existing, const char* newPath) override;
    int LinkOpen(int fd, const char* newPath) override;
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    int Truncate(int fd, std::uint64_t size) override;
    int ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
               std::size_t& got) override;
    int WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& put) override;
    int LockByte(int fd, std::uint64_t position, bool exclusive) override;

protected:
    // Makes the call on the calls below.
    virtual int Pass(TFileCall call, const std::function<int()>& below);

private:
    TFileCalls& below_;
};
