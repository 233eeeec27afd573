// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegimage.h"

#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegcodec.h"
#include "toolkit/graphics/stretchmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// No poster comes near kJPEGMaxFileBytes.
constexpr qint64 kMaxFileBytes = kJPEGMaxFileBytes;

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Others may read the file meanwhile; on Windows nobody may write it. `size`
// is the size of the file opened, from the same handle where the system gives
// it without another look-up by name.
TFile OpenForReading(const QString& path, qint64& size) {
#ifdef _WIN32
    std::FILE* file = _wfsopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb", _SH_DENYWR);
    if (file != nullptr)
        size = QFileInfo(path).size();
#else
    // Opened without waiting, and read only when it is a file (a folder fails
    // at the read): a FIFO or a device in a poster's place would hold the
    // program up for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // On failure errno is still that of open, which ReadWholeFile puts into its EFOpenError.
    if (fd < 0)
        return TFile(nullptr, &std::fclose);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        ::close(fd);
        // Set after the close, which may itself change errno. It also stands for a failed fstat,
        // so both refusals read the same to the caller.
        errno = ENOTSUP;
        return TFile(nullptr, &std::fclose);
    }
    size = qint64(info.st_size);
    std::FILE* file = ::fdopen(fd, "rb");
    // A FILE made by fdopen owns the descriptor and closes it with fclose. When fdopen fails
    // nobody owns it, so it is closed here, and the error is put back because close may overwrite
    // it.
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
#endif
    return TFile(file, &std::fclose);
}

// With `exclusive` the test for an existing file and its creation are one step of the system, so a
// file that appears just before the call is still not overwritten. Without it an existing file is
// emptied at once, before a byte is written.
TFile OpenForWriting(const QString& path, bool exclusive) {
#ifdef _WIN32
    // msvcrt's fopen has no "x" mode: the exclusive creation is the open's.
    const int flags =
        _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (exclusive ? _O_EXCL : _O_TRUNC);
    const int fd =
        ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return TFile(nullptr, &std::fclose);
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::_close(fd);
        errno = error;
    }
#else
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), exclusive ? "wbx" : "wb");
#endif
    return TFile(file, &std::fclose);
}

QByteArray ReadWholeFile(const QString& path) {
    // Cleared so that an errno left by an earlier call is not reported as the reason; a read error
    // that sets none becomes EIO below.
    errno = 0;
    qint64 expected = 0;
    TFile file = OpenForReading(path, expected);
    if (!file)
        throw EFOpenError(path, errno);
    if (expected > kMaxFileBytes)
        throw EFOpenError(path, EFBIG);

    QByteArray bytes;
    qsizetype filled = 0;
    // One byte more than the expected size is asked for, so an unchanged file ends in the first
    // pass: for 100000 bytes the room is 100001, the read comes back one short, and the loop
    // stops. A file that has grown fills the room and gets another pass of at least 64 KiB.
    for (;;) {
        // Read straight into the array, growing it as the file turns out longer.
        const qsizetype room = std::max<qsizetype>(qsizetype(expected) + 1 - filled, 64 * 1024);
        // The one byte above the limit lets a file of exactly kMaxFileBytes through: its room is
        // the limit plus one, and only a read that fills it proves the file too long.
        if (filled + room > kMaxFileBytes + 1)
            throw EFOpenError(path, EFBIG);
        // The data pointer is taken anew after each resize, which may move the array.
        bytes.resize(filled + room);
        const size_t read = std::fread(bytes.data() + filled, 1, size_t(room), file.get());
        filled += qsizetype(read);
        // A short read means either the end of the file or an error, and only ferror tells them
        // apart.
        if (read < size_t(room)) {
            if (std::ferror(file.get()))
                throw EFOpenError(path, errno != 0 ? errno : EIO);
            break;
        }
        if (filled > kMaxFileBytes)
            throw EFOpenError(path, EFBIG);
    }
    // Cuts off the room that was not filled, so that the stream's length is the number of bytes
    // read.
    bytes.resize(filled);
    return bytes;
}

// Turns Qt's null image, its sign of a failed allocation, into the error a decoding raises.
// Callers rule out empty sizes first, since those give a null image too. The pixels are
// uninitialised until a sink or StretchPixels writes them.
QImage NewImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EJPEG(JPEGOutOfMemoryError());
    return image;
}

QByteArray Encode(const QImage& image, int quality) {
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int code = EncodeJPEG(image.constBits(), image.bytesPerLine(), image.width(),
                                image.height(), quality, encoded, size);
    // Takes the buffer before the code is looked at, so it is freed on the error path and also
    // when the copy into the QByteArray throws. Freeing a null pointer does nothing.
    const std::unique_ptr<unsigned char, void (*)(void*)> release(encoded, &std::free);
    if (code != 0)
        throw EJPEG(code);
    return QByteArray(reinterpret_cast<const char*>(encoded), qsizetype(size));
}

// Decodes a rectangle of the picture into an image of the rectangle's size,
// straight into the image's rows whenever libjpeg's rows are exactly those.
class TRectSink final : public TJPEGRowSink {
public:
    // Keeps a bare pointer to the image's pixels, so the image must outlive the sink.
    TRectSink(QImage& image, int left, int top)
        : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), left_(left), top_(top),
          width_(image.width()), height_(image.height()) {}

    quint32* RowTarget(int row, int firstColumn, int columns) noexcept override {
        // A row that starts left of the rectangle or is wider than it would not fit the image's
        // row, so no target is offered and RowDecoded copies the wanted part instead.
        if (!Wanted(row) || firstColumn != left_ || columns != width_)
            return nullptr;
        return Row(row);
    }

    void RowDecoded(int row, const quint32* pixels, int firstColumn, int) noexcept override {
        // The decoded row may start left of the rectangle: with left_ 20 and firstColumn 16 the
        // copy starts 4 pixels in. It must reach to left_ + width_, as nothing here checks its
        // length.
        if (Wanted(row))
            std::memcpy(Row(row), pixels + (left_ - firstColumn), size_t(width_) * 4);
    }

private:
    // The window that DecodeRect passes has a left, a right and a bottom but no top, so rows above
    // the rectangle are sorted out here.
    bool Wanted(int row) const { return row >= top_ && row < top_ + height_; }
    quint32* Row(int row) const {
        return reinterpret_cast<quint32*>(bits_ + qsizetype(row - top_) * bytesPerLine_);
    }

    uchar* bits_;
    qsizetype bytesPerLine_;
    int left_, top_, width_, height_;
};

// Samples the decoded rows into the visible part of a stretched drawing; rows
// that the scaling skips are dropped as they come.
class TStretchSink final : public TJPEGRowSink {
public:
    // nextY_ is the next destination row to fill. It only moves forward, so the decoded rows must
    // come from top to bottom.
    TStretchSink(const TStretchMap& map, QImage& image)
        : map_(map), bits_(image.bits()), bytesPerLine_(image.bytesPerLine()),
          nextY_(map.Visible().Top) {}

    // No row goes straight into the image, because its pixels are first picked or repeated by
    // column.
    quint32* RowTarget(int, int, int) noexcept override { return nullptr; }

    void RowDecoded(int row, const quint32* pixels, int firstColumn, int) noexcept override {
        const TRect& visible = map_.Visible();
        const std::vector<int>& columns = map_.Columns();
        // One source row may fill several destination rows or none. Two rows stretched to four map
        // as 0, 0, 1, 1, so row 0 fills two of them; four shrunk to two map as 0, 2, so rows 1 and
        // 3 pass without entering the loop.
        while (nextY_ < visible.Bottom && map_.SourceRow(nextY_) == row) {
            quint32* out = Row(nextY_);
            // A repeated row is copied from the one just written instead of being sampled again.
            // The test against visible.Top comes first, as neither SourceRow nor Row may be asked
            // for the row above it.
            if (nextY_ > visible.Top && map_.SourceRow(nextY_ - 1) == row) {
                std::memcpy(out, Row(nextY_ - 1), columns.size() * 4);
            } else {
                // The map counts columns from the picture's left edge, the pixels from
                // firstColumn, hence the subtraction.
                for (size_t i = 0; i < columns.size(); ++i)
                    out[i] = pixels[columns[i] - firstColumn];
            }
            ++nextY_;
        }
    }

private:
    quint32* Row(int y) const {
        return reinterpret_cast<quint32*>(bits_ +
                                          qsizetype(y - map_.Visible().Top) * bytesPerLine_);
    }

    // A reference, so the map must live as long as the sink.
    const TStretchMap& map_;
    uchar* bits_;
    qsizetype bytesPerLine_;
    int nextY_;
};

} // namespace

void TJPEGImage::LoadFromFile(const QString& path) {
    LoadFromBytes(ReadWholeFile(path));
}

void TJPEGImage::LoadFromBytes(QByteArray bytes) {
    TJPEGHeader header;
    const int code =
        ReadJPEGHeader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), header);
    if (code != 0)
        throw EJPEG(code);
    // The members change only once the header has been accepted, which is what keeps the old
    // picture after an error.
    bytes_ = std::move(bytes);
    // Decoding prefers a waiting bitmap to the stream, so one left here would hide the picture
    // just loaded.
    bitmap_ = QImage();
    width_ = header.Width;
    height_ = header.Height;
    decoderBytes_ = header.DecoderBytes;
}

QImage TJPEGImage::Decode() const {
    return DecodeRect({0, 0, width_, height_});
}

QImage TJPEGImage::DecodeTopLeft(int maxWidth, int maxHeight) const {
    return DecodeRect(
        {0, 0, std::max(0, std::min(width_, maxWidth)), std::max(0, std::min(height_, maxHeight))});
}

QImage TJPEGImage::DecodeRect(const TRect& source) const {
    // Right and bottom are clamped from left and top on, so a reversed rectangle becomes empty
    // instead of negative. In a picture 100 wide, 90 to 150 is cut to 90 to 100, while 120 to 150
    // becomes 100 to 100 and gives a null image.
    const int left = std::clamp(source.Left, 0, width_);
    const int top = std::clamp(source.Top, 0, height_);
    const int right = std::clamp(source.Right, left, width_);
    const int bottom = std::clamp(source.Bottom, top, height_);
    if (Empty() || left == right || top == bottom)
        return QImage();
    if (!bitmap_.isNull())
        return bitmap_.copy(left, top, right - left, bottom - top);

    QImage image = NewImage(right - left, bottom - top);
    TRectSink sink(image, left, top);
    const int code = DecodeJPEG(reinterpret_cast<const uchar*>(bytes_.constData()), bytes_.size(),
                                {left, right, bottom}, sink);
    if (code != 0)
        throw EJPEG(code);
    return image;
}

QImage TJPEGImage::DecodeScaled(int width, int height) const {
    return DecodeStretched(TStretchMap({0, 0, width, height}, width_, height_, width, height));
}

QImage TJPEGImage::DecodeStretched(const TStretchMap& map) const {
    if (map.Empty())
        return QImage();
    // The columns never decrease, so the first and the last bound the window. For 100 columns
    // shrunk to 10 the last one sampled is 9 * 100 / 10 = 90, and the window ends at 91.
    const std::vector<int>& columns = map.Columns();
    return Stretched(
        map, {columns.front(), columns.back() + 1, map.SourceRow(map.Visible().Bottom - 1) + 1});
}

QImage TJPEGImage::DecodeTopLeftStretched(int maxWidth, int maxHeight, int width,
                                          int height) const {
    const int partWidth = std::max(0, std::min(width_, maxWidth));
    const int partHeight = std::max(0, std::min(height_, maxHeight));
    // The map is made for the part, not the picture; its source pixels hold for both because the
    // part starts at the picture's corner.
    const TStretchMap map({0, 0, width, height}, partWidth, partHeight, width, height);
    if (map.Empty())
        return QImage();
    // The window of DecodeTopLeft, whatever rows the stretch samples.
    return Stretched(map, {0, partWidth, partHeight});
}

QImage TJPEGImage::Stretched(const TStretchMap& map, const TJPEGWindow& window) const {
    if (Empty())
        return QImage();
    const TRect& visible = map.Visible();
    QImage image = NewImage(visible.Width(), visible.Height());
    // A waiting bitmap is sampled through the same map, and the window plays no role.
    if (!bitmap_.isNull()) {
        StretchPixels(map, bitmap_, image, 0, 0);
        return image;
    }
    TStretchSink sink(map, image);
    const int code =
        DecodeJPEG(reinterpret_cast<const uchar*>(bytes_.constData()), bytes_.size(), window, sink);
    if (code != 0)
        throw EJPEG(code);
    return image;
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
    // Encode and the drawing functions read the pixels as RGB32, so the conversion is made once
    // here.
    bitmap_ = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    bytes_.clear();
    width_ = bitmap_.width();
    height_ = bitmap_.height();
    decoderBytes_ = 0;
}

void TJPEGImage::Compress() {
    if (bitmap_.isNull())
        return;
    // The bitmap is dropped only after the encoding has succeeded; when Encode throws, it is still
    // waiting.
    bytes_ = Encode(bitmap_, CompressionQuality);
    bitmap_ = QImage();
}

QByteArray TJPEGImage::Bytes() const {
    return bitmap_.isNull() ? bytes_ : Encode(bitmap_, CompressionQuality);
}

void TJPEGImage::SaveToFile(const QString& path, bool exclusive) const {
    // Encoded before the file is opened, so a failed encoding leaves an existing file as it was.
    const QByteArray bytes = Bytes();
    errno = 0;
    TFile file = OpenForWriting(path, exclusive);
    if (!file)
        throw EFCreateError(path, errno);
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.get());
    int error = written == size_t(bytes.size()) ? 0 : (errno != 0 ? errno : EIO);
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    // release() keeps TFile from closing the file a second time, and an earlier write error is not
    // replaced.
    if (std::fclose(file.release()) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        QFile::remove(path);
        throw EFCreateError(path, error);
    }
}
