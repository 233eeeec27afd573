// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterfiles.h"

#include "toolfiles.h"
#include "toolmessages.h"

#include "store/cataloguefolder.h"
#include "store/poster.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using TStat = struct _stat64;
// 0 or errno.
int StatOf(const QString& path, bool, TStat& st) {
    return ::_wstat64(reinterpret_cast<const wchar_t*>(path.utf16()), &st) == 0 ? 0 : errno;
}
#ifndef S_ISREG
#define S_ISREG(mode) (((mode)&_S_IFMT) == _S_IFREG)
#endif
#else
using TStat = struct stat;
// 0 or errno, taken before the name's memory is given back.
int StatOf(const QString& path, bool followLink, TStat& st) {
    const QByteArray name = QFile::encodeName(path);
    const int result = followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    return result == 0 ? 0 : errno;
}
#endif

// Read and written a piece at a time, so that no file is held whole.
constexpr qint64 kPiece = 64 * 1024;

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString TooLarge(qint64 size) {
    return QStringLiteral("it is too large: %1 bytes, more than the %2 MiB of a picture")
        .arg(size)
        .arg(kJPEGMaxFileBytes / (1024 * 1024));
}

// A file opened for reading or made for writing, closed with the object.
class THandle {
public:
    THandle() = default;
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    // Opens a regular file for reading without waiting; `followLink` false
    // refuses a link. A file of another kind is told before it is opened, so
    // that opening a device does nothing to it, and once more on the open
    // file, which may have been put in its place meanwhile.
    TPosterFileProblem Open(const QString& path, bool followLink) {
        TStat st{};
        if (const int error = StatOf(path, followLink, st); error != 0)
            return CannotRead(error);
        if (!S_ISREG(st.st_mode))
            return NoPlainFile(unsigned(st.st_mode));
#ifdef _WIN32
        fd_ = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY);
#else
        const QByteArray name = QFile::encodeName(path);
        fd_ = ::open(name.constData(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
#endif
        if (fd_ < 0) {
            const int error = errno;
            if (error == ELOOP && !followLink)
                return {TPosterFileProblem::EKind::Link};
            return CannotRead(error);
        }
#ifdef _WIN32
        if (::_fstat64(fd_, &st) != 0)
#else
        if (::fstat(fd_, &st) != 0)
#endif
            return CannotRead(errno);
        if (!S_ISREG(st.st_mode))
            return NoPlainFile(unsigned(st.st_mode));
        size_ = qint64(st.st_size);
        if (size_ > kJPEGMaxFileBytes)
            return {TPosterFileProblem::EKind::TooLarge, 0, 0, size_};
        return {};
    }

    // The same, the problem in words ("it is a FIFO", "it cannot be read:
    // ...") or empty.
    QString OpenForReading(const QString& path, bool followLink) {
        return InWords(Open(path, followLink));
    }

    // Creates the file, which must not be there yet.
    int CreateNew(const QString& path) {
#ifdef _WIN32
        fd_ = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                       _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
#else
        const QByteArray name = QFile::encodeName(path);
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        return fd_ < 0 ? errno : 0;
    }

    qint64 Size() const {
        return size_;
    }

    // Up to `size` bytes; 0 at the end. -1 with errno on failure.
    qint64 Read(char* data, qint64 size) {
        for (;;) {
#ifdef _WIN32
            const qint64 got = ::_read(fd_, data, unsigned(size));
#else
            const qint64 got = ::read(fd_, data, size_t(size));
#endif
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    // Fills up to `size` bytes, fewer only at the end. -1 with errno on failure.
    qint64 ReadFull(char* data, qint64 size) {
        qint64 filled = 0;
        while (filled < size) {
            const qint64 got = Read(data + filled, size - filled);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            filled += got;
        }
        return filled;
    }

    // Reads the rest of the file, at most `most` bytes (a picture's most and
    // one byte more tell a file grown past it as such).
    int ReadUpTo(qint64 most, QByteArray& bytes) {
        bytes.clear();
        char piece[kPiece];
        while (bytes.size() < most) {
            const qint64 got = Read(piece, std::min<qint64>(kPiece, most - bytes.size()));
            if (got < 0)
                return errno;
            if (got == 0)
                break;
            bytes.append(piece, got);
        }
        return 0;
    }

    // 0 or errno.
    int WriteAll(const char* data, qint64 size) {
        while (size > 0) {
#ifdef _WIN32
            const qint64 put = ::_write(fd_, data, unsigned(size));
#else
            const qint64 put = ::write(fd_, data, size_t(size));
#endif
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            data += put;
            size -= put;
        }
        return 0;
    }

    // 0 or errno of the close, which may tell of a write that failed.
    int Close() {
        if (fd_ < 0)
            return 0;
#ifdef _WIN32
        const int result = ::_close(fd_);
#else
        const int result = ::close(fd_);
#endif
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

    static QString InWords(const TPosterFileProblem& problem) {
        switch (problem.Kind) {
        case TPosterFileProblem::EKind::None:
            return {};
        case TPosterFileProblem::EKind::CannotRead:
            return QStringLiteral("it cannot be read: %1").arg(CauseInWords(problem.Error));
        case TPosterFileProblem::EKind::Link:
            return QStringLiteral("it is a link");
        case TPosterFileProblem::EKind::NoPlainFile:
            return QStringLiteral("it is %1").arg(KindOfFileMode(problem.Mode));
        case TPosterFileProblem::EKind::TooLarge:
            return TooLarge(problem.Size);
        }
        return {};
    }

private:
    static TPosterFileProblem CannotRead(int error) {
        return {TPosterFileProblem::EKind::CannotRead, error};
    }

    static TPosterFileProblem NoPlainFile(unsigned mode) {
#ifndef _WIN32
        if (S_ISLNK(mode))
            return {TPosterFileProblem::EKind::Link};
#endif
        return {TPosterFileProblem::EKind::NoPlainFile, 0, mode};
    }

    int fd_ = -1;
    qint64 size_ = 0;
};

// Whether both open files hold the same bytes, read a piece at a time.
// 0 or errno.
int SameBytes(THandle& a, THandle& b, bool& same) {
    same = a.Size() == b.Size();
    char first[kPiece];
    char second[kPiece];
    while (same) {
        const qint64 got = a.ReadFull(first, kPiece);
        if (got < 0)
            return errno;
        const qint64 other = b.ReadFull(second, kPiece);
        if (other < 0)
            return errno;
        same = got == other && std::memcmp(first, second, size_t(got)) == 0;
        if (got == 0)
            break;
    }
    return 0;
}

} // namespace

QStringList PosterFilesOnDisk(const QString& folder) {
    QDir posters(PosterFolder(folder));
    posters.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    posters.setNameFilters({QStringLiteral("*.jpg")});
    posters.setSorting(QDir::Name);
    QStringList names = posters.entryList();
    // The name filter ignores case on some systems; the path rule does not.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral(".jpg")); });
    return names;
}

TPosterFileProblem ReadPosterFile(const QString& path, qint64 most, QByteArray& bytes) {
    bytes.clear();
    THandle file;
    if (const TPosterFileProblem problem = file.Open(path, /*followLink*/ false);
        problem.Kind != TPosterFileProblem::EKind::None)
        return problem;
    if (const int error = file.ReadUpTo(most, bytes); error != 0)
        return {TPosterFileProblem::EKind::CannotRead, error};
    return {};
}

TOfferedPoster ReadOfferedPoster(const QString& path) {
    TOfferedPoster offered;
    QByteArray bytes;
    offered.Problem = THandle::InWords(ReadPosterFile(path, kJPEGMaxFileBytes + 1, bytes));
    if (!offered.Problem.isEmpty())
        return offered;
    if (bytes.size() > kJPEGMaxFileBytes) {
        offered.Problem = TooLarge(bytes.size());
        return offered;
    }
    // The header is enough to know a JPEG picture; the copy keeps the bytes.
    try {
        TJPEGImage picture;
        picture.LoadFromBytes(bytes);
    } catch (const EJPEG& error) {
        offered.Problem = JPEGProblemInWords(error.MessageCode());
        return offered;
    }
    offered.Bytes = std::move(bytes);
    return offered;
}

QString PosterCopyProblem(const QString& from, const QString& to, bool& present) {
    present = false;
    THandle source;
    if (const QString problem = source.OpenForReading(from, /*followLink*/ true);
        !problem.isEmpty())
        return QStringLiteral("the poster file %1 cannot be copied: %2").arg(Shown(from), problem);
    TStat st{};
    if (const int error = StatOf(to, /*followLink*/ false, st); error != 0) {
        // A DIR that is no folder is refused when it is to be made.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return QStringLiteral("%1 cannot be looked at: %2").arg(Shown(to), CauseInWords(error));
    }
    THandle target;
    if (const QString problem = target.OpenForReading(to, /*followLink*/ true); !problem.isEmpty())
        return QStringLiteral("%1 is there already and %2").arg(Shown(to), problem.mid(3));
    bool same = false;
    if (const int error = SameBytes(source, target, same); error != 0)
        return QStringLiteral("cannot compare %1 with %2: %3")
            .arg(Shown(from), Shown(to), CauseInWords(error));
    if (!same)
        return QStringLiteral("%1 is there already and differs from %2")
            .arg(Shown(to), Shown(from));
    present = true;
    return {};
}

QString PosterLinkOutProblem(const QString& from, const QString& folder) {
    const QFileInfo link(from);
    if (!link.isSymLink())
        return {};
    const QString end = link.canonicalFilePath();
    // A dangling link is a missing poster, told as such.
    if (end.isEmpty())
        return {};
    const auto within = [&end](const QString& path) {
        const QString inside = QFileInfo(path).canonicalFilePath();
        return !inside.isEmpty() && end.startsWith(inside + u'/');
    };
    if (within(folder) || within(TCatalogueFolder(folder).Base()))
        return {};
    return QStringLiteral("the poster file %1 cannot be copied: it is a symbolic link to %2, "
                          "outside the catalogue folder")
        .arg(Shown(from), Shown(end));
}

void CopyPosterFile(const QString& from, const QString& to) {
    const auto failed = [&](const QString& why) {
        return Exception(
            QStringLiteral("cannot copy %1 to %2: %3").arg(Shown(from), Shown(to), why));
    };
    THandle source;
    if (const QString problem = source.OpenForReading(from, /*followLink*/ true);
        !problem.isEmpty())
        throw failed(problem);
    THandle target;
    if (const int error = target.CreateNew(to); error != 0)
        throw failed(CauseInWords(error));
    int error = 0;
    qint64 copied = 0;
    char piece[kPiece];
    for (;;) {
        const qint64 got = source.Read(piece, kPiece);
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        copied += got;
        if (copied > kJPEGMaxFileBytes) {
            error = EFBIG;
            break;
        }
        if ((error = target.WriteAll(piece, got)) != 0)
            break;
    }
    if (const int closed = target.Close(); error == 0)
        error = closed;
    if (error != 0) {
        QFile::remove(to);
        throw failed(error == EFBIG ? TooLarge(copied) : CauseInWords(error));
    }
}
