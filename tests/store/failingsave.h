// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filecallslayer.h"

#include <map>
#include <set>
#include <vector>

// The calls of a save that a test can make fail.
enum class TSaveStep {
    Write,  // a write call into a new file (".tmp")
    Sync,   // the flush of a new file
    Link,   // the link that keeps an old file (".bak") while the new one takes
            // its name; where it fails, the old file is moved aside instead
    Rename, // a new file taking its final name
};

// Fails chosen file calls made while it lives: calls of a save's steps, each
// step's calls counted from its start, or every call of a kind; every other
// call goes through.
class TFailingSave final : public TFileCallsLayer {
public:
    // Makes the occurrence-th call (counting from 1) of that step fail with
    // the errno value `error`; for Write, an error of 0 makes that write put
    // no byte. Each call plans one more failure.
    TFailingSave& Fail(TSaveStep step, int occurrence, int error);
    // Makes every call of that kind (the recovery's too) fail with the errno
    // value `error`, as on a medium this user may not change even as root;
    // 0 ends it.
    TFailingSave& FailEvery(TFileCall call, int error);

    int Open(const char* path, int flags, int& fd) override;
    int Close(int fd) override;
    int Write(int fd, const void* data, std::size_t size, std::size_t& put) override;
    int Sync(int fd) override;
    int Link(const char* existing, const char* newPath) override;
    int Rename(const char* from, const char* to) override;

protected:
    int Pass(TFileCall call, const std::function<int()>& below) override;

private:
    struct TPlanned {
        TSaveStep Step;
        int Occurrence;
        int Error;
    };

    // True, with the error, when this call of the step is one planned to fail.
    bool FailsNow(TSaveStep step, int& error);

    std::vector<TPlanned> planned_;
    int calls_[4] = {};
    std::map<TFileCall, int> everyFailure_;
    // The open descriptors of new files.
    std::set<int> newFiles_;
};
