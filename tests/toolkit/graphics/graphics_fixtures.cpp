// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace {

// Fixtures are made from known-good input; any libjpeg error is a broken test.
void AbortOnError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::fprintf(stderr, "test fixture: libjpeg error: %s\n", text);
    // libjpeg does not expect error_exit to return, and no setjmp point is set up here to jump
    // back to.
    std::abort();
}

// Stands in for libjpeg's emit_message while decoding, so warnings about damaged or cut-short data
// print nothing and decoding carries on.
void Quiet(j_common_ptr, int) {}

// Compresses `height` rows of `width` pixels of `components` samples in
// `space`: `configure` sets what libjpeg's defaults leave open, `fill` writes
// row y.
QByteArray Compress(int width, int height, int components, J_COLOR_SPACE space,
                    const std::function<void(jpeg_compress_struct&)>& configure,
                    const std::function<void(int, unsigned char*)>& fill) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&error);
    error.error_exit = AbortOnError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and grows it as needed; the pointer
    // and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults are derived from in_color_space, so that is set first; configure comes after,
    // or its choices would be overwritten.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * size_t(components));
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the malloc'ed buffer is released.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// A null kind leaves colour space, sampling and scan layout at libjpeg's defaults, so only quality
// and the DCT method vary. The picture must have 32-bit pixels, as its rows are read as QRgb.
QByteArray Encode(const QImage& picture, const TJpegSpec* kind, int quality, int dctMethod) {
    const auto configure = [&](jpeg_compress_struct& info) {
        if (kind != nullptr && kind->Grayscale)
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        if (kind != nullptr && !kind->Grayscale) {
            // Only the first component, luma, is changed; chroma stays at 1x1, so 2x1 here means
            // chroma at half the horizontal resolution.
            info.comp_info[0].h_samp_factor = kind->HSamp;
            info.comp_info[0].v_samp_factor = kind->VSamp;
        }
        info.dct_method = J_DCT_METHOD(dctMethod);
        jpeg_set_quality(&info, quality, TRUE);
        // The scan script is built from the current component count, so this has to follow the
        // switch to grayscale.
        if (kind != nullptr && kind->Progressive)
            jpeg_simple_progression(&info);
        if (kind != nullptr)
            info.arith_code = kind->Arithmetic ? TRUE : FALSE;
    };
    const auto fill = [&](int y, unsigned char* row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[size_t(x) * 3] = uchar(qRed(pixels[x]));
            row[size_t(x) * 3 + 1] = uchar(qGreen(pixels[x]));
            row[size_t(x) * 3 + 2] = uchar(qBlue(pixels[x]));
        }
    };
    return Compress(picture.width(), picture.height(), 3, JCS_RGB, configure, fill);
}

} // namespace

QImage TestPattern(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    // The noise depends on the seed and the pixel order alone, so equal arguments give the same
    // picture on every run; the unsigned arithmetic wraps by definition.
    unsigned state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // Six bits, 0 to 63, shifted to -32 to 31. They come from the upper half because the
            // low bits of such a generator repeat after short periods.
            const int noise = int((state >> 16) & 63) - 32;
            // With width 101 and x 50 the red ramp gives 50 * 255 / 100 = 127, and noise of -32
            // makes it 95. qMax avoids a division by zero when a side is one pixel, and qBound
            // keeps the noisy sums within a byte.
            row[x] = qRgb(qBound(0, (x * 255) / qMax(1, width - 1) + noise, 255),
                          qBound(0, (y * 255) / qMax(1, height - 1) - noise, 255),
                          qBound(0, ((x + y) * 7) % 256 + noise / 2, 255));
        }
    }
    return image;
}

// Gentle ramps without noise. Since x and y stay below the width and height, red runs within 40 to
// 209, green within 30 to 219 and blue within 51 to 200, so no clamping is needed.
QImage SmoothPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(40 + x * 170 / qMax(1, width), 30 + y * 190 / qMax(1, height),
                                200 - (x + y) * 150 / qMax(1, width + height)));
    return image;
}

QByteArray MakeJpeg(const TJpegSpec& kind) {
    const QByteArray jpeg =
        Encode(TestPattern(kind.Width, kind.Height), &kind, kind.Quality, JDCT_ISLOW);
    if (kind.Scans <= 0)
        return jpeg;
    int scans = 0;
    for (const TSegment& segment : Segments(jpeg)) {
        // A scan segment's End lies past its coded data, so the cut keeps whole scans. With Scans
        // at 2, the headers and the first two scans remain, and an end-of-image marker closes the
        // shortened file.
        if (segment.Marker == 0xDA && ++scans == kind.Scans)
            return jpeg.left(segment.End) + QByteArray("\xFF\xD9", 2);
    }
    throw std::runtime_error("fewer scans than asked for");
}

// A flat picture with all four samples at 0x80, stored as CMYK since that is the default for CMYK
// input.
QByteArray MakeCmykJpeg(int width, int height) {
    return Compress(
        width, height, 4, JCS_CMYK, [](jpeg_compress_struct&) {},
        [width](int, unsigned char* row) { std::fill_n(row, size_t(width) * 4, 0x80); });
}

QByteArray EncodeWithLibjpeg(const QImage& picture, int quality, int dctMethod) {
    return Encode(picture, nullptr, quality, dctMethod);
}

// Hands over the rows from top to bottom. They share one buffer, so the callback must copy what it
// wants to keep.
void BareDecodeRows(const QByteArray& jpeg, const TBareRow& row) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    error.error_exit = AbortOnError;
    error.emit_message = Quiet;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills these fields with defaults, so they are set after it, and before
    // jpeg_start_decompress acts on them.
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = TRUE;
    info.do_block_smoothing = TRUE;
    info.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> samples(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {samples.data()};
        jpeg_read_scanlines(&info, rows, 1);
        row(y, int(info.output_width), int(info.output_height), samples.data());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

QImage BareDecode(const QByteArray& jpeg) {
    QImage image;
    BareDecodeRows(jpeg, [&image](int y, int width, int height, const unsigned char* rgb) {
        // The picture's size first becomes known with the first row, so the image is allocated
        // then.
        if (image.isNull())
            image = QImage(width, height, QImage::Format_RGB32);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(rgb[size_t(x) * 3], rgb[size_t(x) * 3 + 1], rgb[size_t(x) * 3 + 2]);
    });
    return image;
}

// Walks from marker to marker, each segment starting where the last one ended; a place that does
// not begin with 0xFF throws.
QList<TSegment> Segments(const QByteArray& jpeg) {
    QList<TSegment> segments;
    // Reads beyond the end give zero, so a header cut short does not index outside the array.
    const auto byte = [&](qsizetype i) { return i < jpeg.size() ? uchar(jpeg[i]) : 0; };
    qsizetype at = 0;
    while (at + 1 < jpeg.size()) {
        if (byte(at) != 0xFF)
            throw std::runtime_error("not at a marker");
        TSegment segment;
        segment.Marker = byte(at + 1);
        segment.Offset = at;
        // The start and end markers of the image stand alone, with no length field after them.
        if (segment.Marker == 0xD8 || segment.Marker == 0xD9) {
            segment.End = at + 2;
        } else {
            // The length is big-endian and counts its own two bytes but not the marker. Bytes 00
            // 10 give 16: a payload of 14 bytes and an End 18 past the offset.
            const qsizetype length = byte(at + 2) * 256 + byte(at + 3);
            segment.Payload = jpeg.mid(at + 4, length - 2);
            segment.End = at + 2 + length;
            if (segment.Marker == 0xDA) {
                // Entropy-coded data runs to the next marker that is neither a
                // stuffed zero nor a restart marker.
                qsizetype i = segment.End;
                while (i + 1 < jpeg.size() && !(byte(i) == 0xFF && byte(i + 1) != 0 &&
                                                (byte(i + 1) < 0xD0 || byte(i + 1) > 0xD7)))
                    ++i;
                segment.End = i;
            }
        }
        segments.append(segment);
        at = segment.End;
    }
    return segments;
}

// Patches its own copy of the file; the coded data stays as it was, so the header can claim a size
// that the data does not match.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    for (const TSegment& segment : Segments(jpeg)) {
        // Frame headers lie in 0xC0 to 0xCF, but three codes there are not frames: 0xC4 defines
        // Huffman tables, 0xC8 is reserved and 0xCC sets arithmetic conditioning.
        const bool frame = segment.Marker >= 0xC0 && segment.Marker <= 0xCF &&
                           segment.Marker != 0xC4 && segment.Marker != 0xC8 &&
                           segment.Marker != 0xCC;
        if (frame) {
            const qsizetype at = segment.Offset + 5; // marker, length, precision
            // Height comes before width, each high byte first: 300 is stored as 01 2C.
            jpeg[at] = char(height >> 8);
            jpeg[at + 1] = char(height & 0xFF);
            jpeg[at + 2] = char(width >> 8);
            jpeg[at + 3] = char(width & 0xFF);
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header");
}

// Red holds the low byte itself, so characters below 256 all get different colours: 'A', 65,
// becomes 65, 101, 190. Higher characters share the colour of their low byte.
unsigned CharColor(QChar c) {
    const int v = c.unicode() & 0xFF;
    return qRgb(v, (v * 37) & 0xFF, 255 - v);
}

// The first row sets the width, so the list must not be empty and no later row may be shorter.
QImage ImageFromRows(const QStringList& rows) {
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, CharColor(rows[y][x]));
    return image;
}

QStringList RowsFromImage(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Stays when no printable ASCII character has exactly this colour, so a '?' in the
            // result can mean either a real one or an unknown pixel.
            QChar found('?');
            for (int c = 32; c < 127; ++c)
                if (CharColor(QChar(c)) == pixel)
                    found = QChar(c);
            row += found;
        }
        rows.append(row);
    }
    return rows;
}
