// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/core/exception.h"

#include <QString>

#include <string>

// The run-time library's input/output error numbers that have a message of their own.
inline constexpr int ioFileNotFound = 2;
inline constexpr int ioInvalidFilename = 3;
inline constexpr int ioTooManyOpenFiles = 4;
inline constexpr int ioAccessDenied = 5;
inline constexpr int ioReadBeyondEnd = 100;
inline constexpr int ioDiskFull = 101;

// The message for a run-time error number; any other number n gives "I/O error n".
// Messages have no full stop: the message box adds it.
QString InOutErrorMessage(int errorCode);

// `path`, the operating system's error and `writing` go along for messages
// that name them (EInOutError); the message stays the run-time library's.
[[noreturn]] void RaiseInOutError(int errorCode, const std::string& path = {}, int systemError = 0,
                                  bool writing = false);

// The run-time error number an operating-system error (errno) stands for, or 0 when
// it stands for none of them. A missing path at a create is a missing folder
// (ioInvalidFilename); at an open of an existing file it is a missing file.
int InOutErrorCodeFromErrno(int err, bool creating);

// Raises the run-time error an errno value stands for; one that stands for none is
// reported with the system's own number, as "I/O error n".
[[noreturn]] void RaiseErrnoInOutError(int err, bool creating, const std::string& path = {},
                                       bool writing = false);

// What a failed file call was doing to its file.
enum class TFileCall { Read, Write, Remove, Rename };

// A file call that failed on a named file (a rename's second name goes along
// too), for messages that say what was done to which file; the window shows
// the run-time library's message alone, as for any EInOutError.
class EFileCallError : public EInOutError {
public:
    EFileCallError(int errorCode, QString message, TFileCall call, QString path, QString newPath,
                   int systemError);
    TFileCall Call() const { return call_; }
    const QString& NewPath() const { return newPath_; }

private:
    TFileCall call_;
    QString newPath_;
};

// Raises EFileCallError for the errno value `err` of that call on `path` (and,
// for a rename, `newPath`), with the run-time error it stands for.
[[noreturn]] void RaiseFileCallError(int err, TFileCall call, const std::string& path,
                                     const std::string& newPath = {});
