// SPDX-License-Identifier: GPL-3.0-or-later
#include "ioerror.h"

#include "toolkit/core/exception.h"
#include "toolkit/core/filenames.h"

#include <QFile>

#include <cerrno>
#include <utility>

namespace {

// Turns errno values into run-time error codes with messages and throws them as exceptions that
// also carry the decoded path and the system's own number. The raising functions that start from
// an errno value go through RunTimeError, which prefers the code table and falls back on the raw
// number; RaiseInOutError is for callers that already have a code.
QString Decoded(const std::string& path) {
    return DecodedFileName(path);
}

// The run-time error number and message an errno value stands for.
std::pair<int, QString> RunTimeError(int err, bool creating) {
    // A code of 0 means that the table has no entry for this errno value.
    if (const int code = InOutErrorCodeFromErrno(err, creating); code != 0)
        return {code, InOutErrorMessage(code)};
    // The system's number may equal one of the table's (EIO is 5), so it does
    // not go through the table.
    return {err, QStringLiteral("I/O error %1").arg(err)};
}

} // namespace

QString InOutErrorMessage(int errorCode) {
    switch (errorCode) {
    case ioFileNotFound:
        return QStringLiteral("File not found");
    case ioInvalidFilename:
        return QStringLiteral("Invalid filename");
    case ioTooManyOpenFiles:
        return QStringLiteral("Too many open files");
    case ioAccessDenied:
        return QStringLiteral("File access denied");
    case ioReadBeyondEnd:
        return QStringLiteral("Read beyond end of file");
    case ioDiskFull:
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(errorCode);
    }
}

void RaiseInOutError(int errorCode, const std::string& path, int systemError, bool writing) {
    throw EInOutError(errorCode, InOutErrorMessage(errorCode), Decoded(path), systemError, writing);
}

int InOutErrorCodeFromErrno(int err, bool creating) {
    switch (err) {
    case ENOENT:
        // When a file is being created its absence is no error, so ENOENT points to a missing part
        // of the path and the name counts as invalid.
        return creating ? ioInvalidFilename : ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ioInvalidFilename;
    case EMFILE:
    case ENFILE:
        return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder where the file should be refuses access, as on Windows
        return ioAccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    // A file grown past the allowed size is reported like a full disk.
    case EFBIG:
        return ioDiskFull;
    default:
        return 0;
    }
}

void RaiseErrnoInOutError(int err, bool creating, const std::string& path, bool writing) {
    // err is passed on beside the code because several errno values share one code: EACCES and
    // EROFS both become ioAccessDenied.
    auto [code, message] = RunTimeError(err, creating);
    throw EInOutError(code, std::move(message), Decoded(path), err, writing);
}

// The base class's writing flag is derived from the call: everything but Read counts as writing.
EFileCallError::EFileCallError(int errorCode, QString message, TFileCall call, QString path,
                               QString newPath, int systemError)
    : EInOutError(errorCode, std::move(message), std::move(path), systemError,
                  call != TFileCall::Read),
      call_(call), newPath_(std::move(newPath)) {}

void RaiseFileCallError(int err, TFileCall call, const std::string& path,
                        const std::string& newPath) {
    // With creating false, ENOENT is reported as file not found for every kind of call.
    auto [code, message] = RunTimeError(err, false);
    throw EFileCallError(code, std::move(message), call, Decoded(path), Decoded(newPath), err);
}
