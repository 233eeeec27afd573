#include "ioerror.h"

#include "toolkit/core/exception.h"

#include <QFile>

#include <cerrno>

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
    throw EInOutError(errorCode, InOutErrorMessage(errorCode),
                      QFile::decodeName(QByteArray::fromStdString(path)), systemError, writing);
}

int InOutErrorCodeFromErrno(int err, bool creating) {
    switch (err) {
    case ENOENT:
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
    case EFBIG:
        return ioDiskFull;
    default:
        return 0;
    }
}

void RaiseErrnoInOutError(int err, bool creating, const std::string& path, bool writing) {
    const int code = InOutErrorCodeFromErrno(err, creating);
    if (code != 0)
        RaiseInOutError(code, path, err, writing);
    // The system's number may equal one of the table's (EIO is 5), so it does not
    // go through the table.
    throw EInOutError(err, QStringLiteral("I/O error %1").arg(err),
                      QFile::decodeName(QByteArray::fromStdString(path)), err, writing);
}
