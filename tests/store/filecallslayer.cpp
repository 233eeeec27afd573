// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecallslayer.h"

// Puts itself in place of the store's file calls and keeps the ones it replaced as below_, which
// the destructor puts back. In between, each call is wrapped in a function and handed to Pass with
// its kind, so an override of Pass can see or stop it in one place. Results and output arguments
// come back from below unchanged.
TFileCallsLayer::TFileCallsLayer() : below_(ReplaceFileCalls(*this)) {}

TFileCallsLayer::~TFileCallsLayer() {
    // With layer A and then B over it, B must go first: it puts A back, and A puts back what was
    // there before. The other way round, B would put the destroyed A in place.
    ReplaceFileCalls(below_);
}

int TFileCallsLayer::Pass(TFileCall, const std::function<int()>& below) {
    // An override that returns without running `below` keeps the call from the layers under it,
    // and output arguments stay as the caller set them. The function refers to the caller's
    // arguments, so it must not be kept after Pass returns.
    return below();
}

int TFileCallsLayer::Open(const char* path, int flags, int& fd) {
    return Pass(TFileCall::Open, [&] { return below_.Open(path, flags, fd); });
}

int TFileCallsLayer::Read(int fd, void* buffer, std::size_t size, std::size_t& got) {
    return Pass(TFileCall::Read, [&] { return below_.Read(fd, buffer, size, got); });
}

int TFileCallsLayer::Write(int fd, const void* data, std::size_t size, std::size_t& put) {
    return Pass(TFileCall::Write, [&] { return below_.Write(fd, data, size, put); });
}

int TFileCallsLayer::Sync(int fd) {
    return Pass(TFileCall::Sync, [&] { return below_.Sync(fd); });
}

int TFileCallsLayer::Close(int fd) {
    return Pass(TFileCall::Close, [&] { return below_.Close(fd); });
}

int TFileCallsLayer::FileStatus(int fd, TFileInfo& info) {
    return Pass(TFileCall::FileStatus, [&] { return below_.FileStatus(fd, info); });
}

int TFileCallsLayer::PathStatus(const char* path, TFileInfo& info) {
    return Pass(TFileCall::PathStatus, [&] { return below_.PathStatus(path, info); });
}

int TFileCallsLayer::ReadLink(const char* path, char* buffer, std::size_t size,
                              std::size_t& length) {
    return Pass(TFileCall::ReadLink, [&] { return below_.ReadLink(path, buffer, size, length); });
}

int TFileCallsLayer::ChangeOwner(int fd, std::uint32_t owner, std::uint32_t group) {
    return Pass(TFileCall::ChangeOwner, [&] { return below_.ChangeOwner(fd, owner, group); });
}

int TFileCallsLayer::ChangeMode(int fd, std::uint32_t mode) {
    return Pass(TFileCall::ChangeMode, [&] { return below_.ChangeMode(fd, mode); });
}

int TFileCallsLayer::Link(const char* existing, const char* newPath) {
    return Pass(TFileCall::Link, [&] { return below_.Link(existing, newPath); });
}

int TFileCallsLayer::LinkOpen(int fd, const char* newPath) {
    // Shares its kind with Link, so Pass cannot tell the two apart; an override of Link alone does
    // not see this call.
    return Pass(TFileCall::Link, [&] { return below_.LinkOpen(fd, newPath); });
}

int TFileCallsLayer::Rename(const char* from, const char* to) {
    return Pass(TFileCall::Rename, [&] { return below_.Rename(from, to); });
}

int TFileCallsLayer::Unlink(const char* path) {
    return Pass(TFileCall::Unlink, [&] { return below_.Unlink(path); });
}

int TFileCallsLayer::Truncate(int fd, std::uint64_t size) {
    return Pass(TFileCall::Truncate, [&] { return below_.Truncate(fd, size); });
}

int TFileCallsLayer::ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                            std::size_t& got) {
    // A kind apart from Read: a layer that fails Read leaves reads at an offset working.
    return Pass(TFileCall::ReadAt, [&] { return below_.ReadAt(fd, buffer, size, offset, got); });
}

int TFileCallsLayer::WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                             std::size_t& put) {
    return Pass(TFileCall::WriteAt, [&] { return below_.WriteAt(fd, data, size, offset, put); });
}

int TFileCallsLayer::LockByte(int fd, std::uint64_t position, bool exclusive) {
    return Pass(TFileCall::LockByte, [&] { return below_.LockByte(fd, position, exclusive); });
}
