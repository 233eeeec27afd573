// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfiles.h"

#include "toolio.h"

#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Reads the input and writes the output of the tools, with "-" standing for standard input or
// output, and puts failures into words. Reading checks the path by name, opens it, checks the
// opened file again where the system is not Windows, and reads in chunks up to MaxInputBytes.
// Writing picks one of three routes by what the path is: the text stream, direct writing to a
// device or FIFO, or a replacement that takes effect only when complete. Failures are thrown as
// Exception with a message that names the path.
QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The division drops the remainder: 1572864 bytes, one and a half MiB, show as "1 MiB".
QString MiB(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// A negative size means that the total is unknown: ReadBounded passes -1 because it stops early,
// while RequireInputFile passes the real size.
[[noreturn]] void TooLarge(const QString& path, qint64 size) {
    const QString what = size < 0 ? QStringLiteral("more than %1").arg(MiB(MaxInputBytes))
                                  : QStringLiteral("%1 bytes").arg(size);
    throw Exception(QStringLiteral("%1 is too large: %2, and an import reads at most %3")
                        .arg(ShownInput(path), what, MiB(MaxInputBytes)));
}

// Reads at most MaxInputBytes + 1 bytes, so that a larger input is known as
// such without reading it whole.
QByteArray ReadBounded(QFile& file, const QString& path) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            throw Exception(QStringLiteral("cannot read %1: %2")
                                .arg(ShownInput(path), file.errorString().toLower()));
        // End of the input; an empty file therefore gives an empty array and no error.
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        // Checked after each chunk, so the array can pass the limit by at most one buffer of 65536
        // bytes before the call gives up. An input of exactly MaxInputBytes is accepted.
        if (bytes.size() > MaxInputBytes)
            TooLarge(path, -1);
    }
}

} // namespace

// Turns an errno value into a phrase that fits after a colon, which is why the system's own text
// in the default case is put in lower case.
QString CauseInWords(int systemError) {
    switch (systemError) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the medium is read-only");
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines this code, hence the guard; a used-up quota is reported like a
    // full disk.
    case EDQUOT:
#endif
        return QStringLiteral("the disk is full");
    case EFBIG:
        return QStringLiteral("the file is larger than the file system allows");
    case EPIPE:
        return QStringLiteral("broken pipe");
    case ENOENT:
        return QStringLiteral("there is no such file or folder");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case EIO:
        return QStringLiteral("an input/output error of the medium");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    case ELOOP:
        return QStringLiteral("the symbolic links go round in a loop");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EAGAIN:
        return QStringLiteral("it is no plain file and has nothing to read");
    default:
        return QString::fromLocal8Bit(std::strerror(systemError)).toLower();
    }
}

// An empty result means a plain file or nothing at all at the path, so a caller that needs the
// file must test for existence itself, as RequireInputFile does.
QString KindOfNonPlainFile(const QString& path) {
    const QFileInfo info(path);
    // Must come first: exists() follows the link, so a dangling one would otherwise pass the next
    // test as a path with nothing there.
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("a dangling link (its target %1 does not exist)")
            .arg(Shown(info.symLinkTarget()));
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("a folder");
#ifndef _WIN32
    struct stat st {};
    // stat follows links, so the mode describes the target and the link case of KindOfFileMode
    // cannot come from here. If the call fails, the general wording below is used.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return KindOfFileMode(st.st_mode);
#endif
    return QStringLiteral("a special file");
}

// Has no case for a plain file, whose mode would end at "a special file", so callers must rule
// that out first.
QString KindOfFileMode(unsigned mode) {
#ifdef _WIN32
    if ((mode & _S_IFMT) == _S_IFDIR)
        return QStringLiteral("a folder");
#else
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
#endif
    return QStringLiteral("a special file");
}

QString ShownInput(const QString& path) {
    return path == QStringLiteral("-") ? QStringLiteral("standard input") : Shown(path);
}

void RequireInputFile(const QString& path) {
    // Standard input has no path to examine; its size is limited only while ReadBounded reads it.
    if (path == QStringLiteral("-"))
        return;
    // Asked before the existence test so that a dangling link is named as such and not reported as
    // a missing file.
    if (const QString kind = KindOfNonPlainFile(path); !kind.isEmpty())
        throw Exception(QStringLiteral("%1 is %2, not a plain file").arg(Shown(path), kind));
    const QFileInfo info(path);
    if (!info.exists())
        throw Exception(
            QStringLiteral("cannot read %1: %2").arg(Shown(path), CauseInWords(ENOENT)));
    if (info.size() > MaxInputBytes)
        TooLarge(path, info.size());
}

QByteArray ReadInputFile(const QString& path) {
    QFile file;
    if (path == QStringLiteral("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read standard input"));
        return ReadBounded(file, path);
    }
    RequireInputFile(path);
#ifndef _WIN32
    // Opened without waiting, and checked again on the open file, so that a
    // FIFO put in its place after the check cannot hold the tool up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Exception(QStringLiteral("cannot read %1: %2").arg(Shown(path), CauseInWords(errno)));
    struct stat st {};
    // fstat describes the file that was opened, whatever the name points to by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(QStringLiteral("%1 is no plain file any more").arg(Shown(path)));
    }
    // AutoCloseHandle passes the descriptor to file, which closes it from then on. Until this
    // succeeds the function owns it, so both failure branches close it themselves.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Exception(QStringLiteral("cannot read %1").arg(Shown(path)));
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("cannot read %1: %2").arg(Shown(path), file.errorString().toLower()));
#endif
    // The limit is applied again while reading, since the file can grow after its size was
    // checked.
    return ReadBounded(file, path);
}

namespace {

[[noreturn]] void WriteFailed(const QString& path, const QFileDevice& file) {
    throw Exception(
        QStringLiteral("cannot write %1: %2").arg(Shown(path), file.errorString().toLower()));
}

// A device or a FIFO cannot be replaced; it takes the bytes as they come,
// through a device that keeps the system's error of a write cut off midway
// (a FIFO whose reader went away is a broken pipe).
void WriteDirectly(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        WriteFailed(path, file);
    // Writes through the descriptor that file still owns, so file must stay open until the device
    // is done.
    TOutputDevice device(file.handle());
    // A short count is a failure as well: a reader that got only part of the bytes must not count
    // as success.
    if (device.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("cannot write %1: %2")
                            .arg(Shown(path), CauseInWords(device.WriteError())));
    file.close();
    // Looked at after close(), so that an error which shows up only on closing is reported too.
    if (file.error() != QFileDevice::NoError)
        WriteFailed(path, file);
}

} // namespace

void WriteOutputFile(const QString& path, const QByteArray& bytes, QTextStream& out) {
    if (path == QStringLiteral("-")) {
        // A byte order mark the bytes start with is kept: it was asked for.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // The stream takes text, so the bytes are decoded first and have to be UTF-8.
        out << QString(utf8(bytes));
        return;
    }
    const QFileInfo info(path);
    // Replacing a device or FIFO would put a plain file in its place, so these are written
    // directly. A folder is left out here and fails at the QSaveFile step with an error.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        WriteDirectly(path, bytes);
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). The chain stops at
    // the first failure, so a partly written file is never committed and the old one stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        WriteFailed(path, file);
}
