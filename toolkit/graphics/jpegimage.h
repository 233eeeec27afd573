// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/rect.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class TBitmap;
class TStretchMap;
struct TJPEGWindow;

// The largest file LoadFromFile reads; a larger one is refused before it is read.
inline constexpr qint64 kJPEGMaxFileBytes = 256LL * 1024 * 1024;

// A JPEG picture: the bytes of a JPEG stream and its size, decoded by libjpeg
// whenever it is drawn (fancy upsampling, block smoothing, floating-point DCT),
// or a bitmap given to it for encoding.
//
// Every decoded picture is a QImage::Format_RGB32 image (0xFFRRGGBB); grayscale
// files come out as colour. Errors of the stream raise EJPEG with libjpeg's
// message number; a stream cut short is not an error but decodes as a whole
// picture whose missing part libjpeg fills in, unless it is so short that it
// cannot hold the picture its header declares. The limits on hostile files
// (pixels, blocks for the bytes, memory, scans and their work) are those of
// toolkit/graphics/jpegcodec.h.
//
// The const functions may run on several threads at once, on different or on
// the same picture object; each decoding has its own libjpeg object.
class TJPEGImage {
public:
    // Reads the whole file and then its header, replacing what the picture
    // held. EFOpenError when the file cannot be opened or read (a file above
    // 256 MiB gives EFBIG), EJPEG when the header is refused; after an error
    // the picture still holds what it held before.
    void LoadFromFile(const QString& path);
    // The same for a stream already in memory.
    void LoadFromBytes(QByteArray bytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return bytes_.isEmpty() && bitmap_.isNull(); }
    // The memory that a decoding of the loaded stream takes at the most: the
    // stream's bytes and what libjpeg allocates (TJPEGHeader::DecoderBytes),
    // without the decoded image itself.
    qint64 DecodingBytes() const { return bytes_.size() + decoderBytes_; }

    // The whole picture at full size; a null image for an empty picture.
    QImage Decode() const;
    // The top-left min(Width, maxWidth) x min(Height, maxHeight) pixels, exactly
    // those of Decode(); rows below them are not decoded.
    QImage DecodeTopLeft(int maxWidth, int maxHeight) const;
    // The pixels of `source` (cut to the picture), exactly those of Decode().
    QImage DecodeRect(const TRect& source) const;
    // The whole picture scaled to width x height by whole pixels (the mapping of
    // toolkit/stretchmap.h), exactly StretchDraw of Decode(). Decodes row by row
    // and keeps only the rows that the scaling samples.
    QImage DecodeScaled(int width, int height) const;
    // The visible part of a stretched drawing, Visible().Width() x
    // Visible().Height() pixels; the map must be made for this picture's size.
    QImage DecodeStretched(const TStretchMap& map) const;
    // DecodeTopLeft(maxWidth, maxHeight) stretched to width x height, exactly
    // StretchDraw of that part, without holding the part: the same rows are
    // decoded as for DecodeTopLeft, so the errors are its errors too. A null
    // image when the part or the size is empty.
    QImage DecodeTopLeftStretched(int maxWidth, int maxHeight, int width, int height) const;

    // Takes the bitmap's pixels for encoding; Width and Height become its size
    // and drawing the picture draws those pixels until it is loaded again.
    void Assign(const TBitmap& bitmap);
    // libjpeg's quality scale, 1 to 100, for Compress.
    int CompressionQuality = 70;
    // Encodes the assigned bitmap (see EncodeJPEG in toolkit/jpegcodec.h);
    // nothing to do when no bitmap is waiting. EJPEG on failure.
    void Compress();
    // Writes the encoded stream (compressing a waiting bitmap first, without
    // keeping the result). The file is created or emptied; with `exclusive`
    // it is only created, and an existing file gives EFCreateError with
    // EEXIST. EFCreateError also when writing fails; a half-written file is
    // removed.
    void SaveToFile(const QString& path, bool exclusive = false) const;
    // The encoded stream (compressing a waiting bitmap as SaveToFile does).
    QByteArray Bytes() const;

private:
    // The stretch of the map (not empty), decoding the window of the stream.
    QImage Stretched(const TStretchMap& map, const TJPEGWindow& window) const;

    QByteArray bytes_;
    QImage bitmap_; // a bitmap waiting for Compress
    int width_ = 0;
    int height_ = 0;
    qint64 decoderBytes_ = 0;
};
