// SPDX-License-Identifier: GPL-3.0-or-later
#include "failingsave.h"

#include <fcntl.h>

#include <string_view>

namespace {

// Fails chosen calls by returning an errno value before they reach the layer below. Open notes the
// descriptors of new files for Write and Sync to look up, while Link and Rename go by the path's
// ending. FailsNow counts the calls of each step; what it lets through goes on to the base layer,
// whose Pass can still fail it by kind.
bool EndsWith(const char* path, std::string_view end) {
    return std::string_view(path).ends_with(end);
}

} // namespace

TFailingSave& TFailingSave::Fail(TSaveStep step, int occurrence, int error) {
    planned_.push_back({step, occurrence, error});
    return *this;
}

TFailingSave& TFailingSave::FailEvery(TFileCall call, int error) {
    if (error == 0)
        everyFailure_.erase(call);
    else
        everyFailure_[call] = error;
    return *this;
}

// The base layer sends LinkOpen here as a Link too, so FailEvery for Link stops both.
int TFailingSave::Pass(TFileCall call, const std::function<int()>& below) {
    if (const auto failing = everyFailure_.find(call); failing != everyFailure_.end())
        return failing->second;
    return below();
}

bool TFailingSave::FailsNow(TSaveStep step, int& error) {
    // Counted before the lookup, so a failed call uses up its number: to fail a retry as well,
    // plan occurrences 1 and 2.
    const int call = ++calls_[static_cast<int>(step)];
    for (const TPlanned& planned : planned_) {
        if (planned.Step == step && planned.Occurrence == call) {
            error = planned.Error;
            return true;
        }
    }
    return false;
}

int TFailingSave::Open(const char* path, int flags, int& fd) {
    const int err = TFileCallsLayer::Open(path, flags, fd);
    // A new file is made with its ".tmp" name, or beyond a link without one.
#ifdef O_TMPFILE
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
#else
    const bool unnamed = false;
#endif
    if (err == 0 && (((flags & O_CREAT) != 0 && EndsWith(path, ".tmp")) || unnamed))
        newFiles_.insert(fd);
    return err;
}

int TFailingSave::Close(int fd) {
    // Forgotten before the close, since the system may give the number to another file right after
    // it.
    newFiles_.erase(fd);
    return TFileCallsLayer::Close(fd);
}

int TFailingSave::Write(int fd, const void* data, std::size_t size, std::size_t& put) {
    // The descriptor is checked first, so writes to other files are not counted.
    if (int error = 0; newFiles_.contains(fd) && FailsNow(TSaveStep::Write, error)) {
        put = 0;
        return error;
    }
    return TFileCallsLayer::Write(fd, data, size, put);
}

int TFailingSave::Sync(int fd) {
    if (int error = 0; newFiles_.contains(fd) && FailsNow(TSaveStep::Sync, error))
        return error;
    return TFileCallsLayer::Sync(fd);
}

int TFailingSave::Link(const char* existing, const char* newPath) {
    if (int error = 0; EndsWith(newPath, ".bak") && FailsNow(TSaveStep::Link, error))
        return error;
    return TFileCallsLayer::Link(existing, newPath);
}

int TFailingSave::Rename(const char* from, const char* to) {
    if (int error = 0; EndsWith(from, ".tmp") && FailsNow(TSaveStep::Rename, error))
        return error;
    return TFileCallsLayer::Rename(from, to);
}
