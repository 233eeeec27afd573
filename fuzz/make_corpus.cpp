// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets: poster files of every kind the
// decoder meets (baseline, progressive, grayscale, CMYK, arithmetic coding,
// restart markers, odd sampling) and hand-made hostile ones (a 65500 x 65500
// header, thousands of scans, cut streams, 12-bit samples), and catalogue
// inputs in the catalogue fuzzer's layout, save records and notes of posters
// pending.
//
// Usage: fuzz_make_corpus <corpus folder>; writes <folder>/poster/*,
// <folder>/catalogue/*, <folder>/saverecord/* and <folder>/pendingposters/*. The files are kept in
// fuzz/corpus/; run this again only to renew them.

#include "store/pendingposters.h"
#include "store/records.h"
#include "store/saverecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>

namespace {

// How one test picture is encoded.
struct TEncoding {
    int Width = 32;
    int Height = 48;
    int Components = 3;
    J_COLOR_SPACE InSpace = JCS_RGB;
    J_COLOR_SPACE FileSpace = JCS_YCbCr;
    bool Progressive = false;
    bool Arithmetic = false;
    int RestartRows = 0;
    int LumaH = 2, LumaV = 2;
    int Quality = 75;
};

// A pattern that gives every block something to code.
unsigned char Sample(int x, int y, int c) {
    return static_cast<unsigned char>((x * 7 + y * 13 + c * 61 + ((x ^ y) & 8) * 9) & 0xFF);
}

QByteArray Encode(const TEncoding& e) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(e.Width);
    info.image_height = JDIMENSION(e.Height);
    info.input_components = e.Components;
    info.in_color_space = e.InSpace;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, e.FileSpace);
    if (e.FileSpace == JCS_YCbCr) {
        info.comp_info[0].h_samp_factor = e.LumaH;
        info.comp_info[0].v_samp_factor = e.LumaV;
    }
    jpeg_set_quality(&info, e.Quality, TRUE);
    info.arith_code = e.Arithmetic ? TRUE : FALSE;
    info.restart_in_rows = e.RestartRows;
    if (e.Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(e.Width) * std::size_t(e.Components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < e.Width; ++x)
            for (int c = 0; c < e.Components; ++c)
                row[std::size_t(x * e.Components + c)] = Sample(x, y, c);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// The offset of the first marker 0xFF code at or after `from`, or -1.
qsizetype FindMarker(const QByteArray& bytes, unsigned char code, qsizetype from = 0) {
    for (qsizetype i = from; i + 1 < bytes.size(); ++i) {
        if (uchar(bytes[i]) == 0xFF && uchar(bytes[i + 1]) == code)
            return i;
    }
    return -1;
}

// The stream with the dimensions of its frame header replaced.
QByteArray WithFrameSize(QByteArray bytes, int width, int height) {
    const qsizetype sof =
        FindMarker(bytes, 0xC0) >= 0 ? FindMarker(bytes, 0xC0) : FindMarker(bytes, 0xC2);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// The first scan (its header and its data, up to the next marker) repeated
// `times` times before the end of the stream.
QByteArray WithRepeatedScan(const QByteArray& bytes, int times) {
    const qsizetype sos = FindMarker(bytes, 0xDA);
    qsizetype end = sos + 2;
    // The scan's data ends at the first marker that is neither a stuffed 0xFF
    // nor a restart marker.
    while (end + 1 < bytes.size() &&
           !(uchar(bytes[end]) == 0xFF && uchar(bytes[end + 1]) != 0 &&
             (uchar(bytes[end + 1]) < 0xD0 || uchar(bytes[end + 1]) > 0xD7)))
        ++end;
    const QByteArray scan = bytes.mid(sos, end - sos);
    const qsizetype eoi = bytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
    return bytes.left(eoi) + scan.repeated(times) + bytes.mid(eoi);
}

void Write(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

void WritePosters(const QString& folder) {
    Write(folder, "baseline-32x48.jpg", Encode({}));
    Write(folder, "poster-180x250.jpg", Encode({.Width = 180, .Height = 250, .Quality = 70}));
    Write(folder, "large-300x400.jpg", Encode({.Width = 300, .Height = 400, .Quality = 30}));
    Write(folder, "odd-181x241-h2v1.jpg",
          Encode({.Width = 181, .Height = 241, .LumaH = 2, .LumaV = 1, .Quality = 40}));
    Write(folder, "h1v2-17x9.jpg", Encode({.Width = 17, .Height = 9, .LumaH = 1, .LumaV = 2}));
    Write(folder, "grayscale-40x30.jpg",
          Encode({.Width = 40,
                  .Height = 30,
                  .Components = 1,
                  .InSpace = JCS_GRAYSCALE,
                  .FileSpace = JCS_GRAYSCALE}));
    Write(folder, "cmyk-24x24.jpg",
          Encode({.Width = 24,
                  .Height = 24,
                  .Components = 4,
                  .InSpace = JCS_CMYK,
                  .FileSpace = JCS_YCCK}));
    Write(folder, "progressive-64x64.jpg",
          Encode({.Width = 64, .Height = 64, .Progressive = true}));
    Write(folder, "arithmetic-48x32.jpg", Encode({.Width = 48, .Height = 32, .Arithmetic = true}));
    Write(folder, "restarts-64x40.jpg", Encode({.Width = 64, .Height = 40, .RestartRows = 1}));

    const QByteArray progressive =
        Encode({.Width = 200, .Height = 260, .Progressive = true, .Quality = 50});
    Write(folder, "progressive-truncated.jpg", progressive.left(progressive.size() / 2));
    const QByteArray baseline = Encode({.Width = 190, .Height = 250, .Quality = 50});
    Write(folder, "baseline-truncated.jpg", baseline.left(baseline.size() / 3));

    // Headers that promise more than the data hold.
    const QByteArray small = Encode({.Width = 16, .Height = 16});
    Write(folder, "header-65500x65500.jpg", WithFrameSize(small, 65500, 65500));
    Write(folder, "header-10000x10000.jpg", WithFrameSize(small, 10000, 10000));
    Write(folder, "progressive-header-10000x10000.jpg",
          WithFrameSize(Encode({.Width = 16, .Height = 16, .Progressive = true}), 10000, 10000));
    Write(folder, "header-1x65500.jpg", WithFrameSize(small, 1, 65500));
    Write(folder, "header-0x16.jpg", WithFrameSize(small, 0, 16));

    // A progressive file whose first scan comes back three thousand times.
    const QByteArray tiny = Encode({.Width = 8,
                                    .Height = 8,
                                    .Components = 1,
                                    .InSpace = JCS_GRAYSCALE,
                                    .FileSpace = JCS_GRAYSCALE,
                                    .Progressive = true});
    Write(folder, "progressive-3000-scans.jpg", WithRepeatedScan(tiny, 3000));

    // 12-bit samples: the frame header says so (extended sequential).
    QByteArray twelve = small;
    const qsizetype sof = FindMarker(twelve, 0xC0);
    twelve[sof + 1] = char(0xC1);
    twelve[sof + 4] = 12;
    Write(folder, "precision-12bit.jpg", twelve);

    Write(folder, "not-a-jpeg.bmp", QByteArray("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14));
    Write(folder, "soi-only.jpg", QByteArray("\xFF\xD8", 2));
}

// A catalogue input: flags, selected row, the sizes of the films and rows
// files, then the three files' bytes.
QByteArray CatalogueInput(std::uint8_t flags, std::uint16_t row, const QByteArray& films,
                          const QByteArray& rows, const QByteArray& lines) {
    QByteArray bytes;
    bytes.append(char(flags));
    for (const int value : {int(row), int(films.size()), int(rows.size())}) {
        bytes.append(char(value & 0xFF));
        bytes.append(char((value >> 8) & 0xFF));
    }
    return bytes + films + rows + lines;
}

template <typename T> QByteArray BytesOf(const T& entry) {
    return QByteArray(reinterpret_cast<const char*>(&entry), sizeof entry);
}

void WriteCatalogues(const QString& folder) {
    QByteArray films, rows, lines;
    for (int k = 1; k <= 3; ++k) {
        TFilmRecord film{};
        film.Number = k;
        AssignText(film.Title, QByteArray("Film ") + QByteArray::number(k));
        AssignText(film.Cast1, "cast");
        AssignText(film.PosterName, QByteArray("poster") + QByteArray::number(k));
        AssignText(film.MagnetHash, QByteArray(40, 'a'));
        film.DescriptionRow = std::uint16_t(k);
        films += BytesOf(film);
        TDescriptionRow row{};
        row.Lines[0] = std::uint16_t(2 * k - 1);
        row.Lines[1] = std::uint16_t(2 * k);
        rows += BytesOf(row);
        for (int j = 0; j < 2; ++j) {
            TDescriptionLine line{};
            AssignText(line, QByteArray("line ") + QByteArray::number(2 * k - 1 + j));
            lines += BytesOf(line);
        }
    }
    Write(folder, "three-films", CatalogueInput(7, 2, films, rows, lines));
    Write(folder, "new-slot", CatalogueInput(7, 4, films, rows, lines));
    Write(folder, "films-only", CatalogueInput(1, 1, films, {}, {}));
    Write(folder, "nothing", CatalogueInput(0, 0, {}, {}, {}));

    // Damaged entries: length bytes past the capacity, numbers past the tables,
    // a row of 32 lines, names that are paths.
    QByteArray damaged = films;
    TFilmRecord bad{};
    std::memset(&bad, 0xFF, sizeof bad);
    damaged += BytesOf(bad);
    TFilmRecord path{};
    AssignText(path.Title, "path");
    AssignText(path.PosterName, "../records");
    path.DescriptionRow = 4;
    damaged += BytesOf(path);
    QByteArray damagedRows = rows;
    TDescriptionRow full{};
    for (int j = 0; j < 32; ++j)
        full.Lines[j] = std::uint16_t(j % 2 == 0 ? 1 + j : 60000);
    damagedRows += BytesOf(full);
    Write(folder, "damaged", CatalogueInput(7, 5, damaged, damagedRows, lines + "tail"));

    // Every table full: the store must be refused.
    Write(folder, "full-tables", CatalogueInput(0x3F, 1024, films, rows, lines));
    Write(folder, "full-films-new-row", CatalogueInput(0x0F, 1100, films, rows, lines));
}

} // namespace

// Save records as the save writes them, with and without the files'
// identities, and their damaged kinds.
void WriteSaveRecords(const QString& folder) {
    QDir().mkpath(folder);
    TSaveRecord record;
    for (int i = 0; i < 3; ++i) {
        TFileContents& file = record.Files[i];
        file.HadOld = i != 2;
        file.OldSize = 712u * 3;
        file.OldHash = 0x0123456789abcdefull + unsigned(i);
        file.NewSize = 712u * 4;
        file.NewHash = 0xfedcba9876543210ull - unsigned(i);
    }
    const auto written = [&](const char* name, const TSaveRecord& content) {
        const QString path = folder + "/" + name;
        if (WriteSaveRecord(QFile::encodeName(path).toStdString(), content) != 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    written("without-identities", record);
    TSaveRecord proven = record;
    for (int i = 0; i < 3; ++i) {
        proven.Files[i].OldFile = {1000u + unsigned(i), 1767571234123456789ull};
        proven.Files[i].NewFile = {2000u + unsigned(i), 1767571299000000001ull};
    }
    const QByteArray whole = written("with-identities", proven);
    Write(folder, "cut-off", whole.left(whole.size() / 2));
    Write(folder, "without-end", whole.left(whole.size() - 4));
    QByteArray large = whole;
    large.replace(" new 2848 ", " new 99999999999 ");
    Write(folder, "new-file-too-large", large);
}

// Notes of posters pending, in the pending-poster fuzzer's fixture: "known"
// holds "a poster's bytes", "empty" nothing, "link" is a link, "named" is the
// catalogue's.
void WritePendingNotes(const QString& folder) {
    const QByteArray known = "a poster's bytes";
    const auto line = [](const char* name, std::uint64_t size, std::uint64_t hash) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, " %llu %016llx\n",
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(hash));
        return QByteArray(name) + numbers;
    };
    const TPendingPoster poster = PendingPosterOf("known", known);
    const QByteArray entries = line("known", poster.Size, poster.Hash) + line("empty", 0, 1) +
                               line("link", 28, 7) + line("named", poster.Size, poster.Hash);
    Write(folder, "every-kind", "Zarvesta pending posters 1\n" + entries + "end\n");
    Write(folder, "known-ten-times",
          "Zarvesta pending posters 1\n" + entries.left(entries.indexOf('\n') + 1).repeated(10) +
              "end\n");
    Write(folder, "percent-encoded",
          "Zarvesta pending posters 1\n" + line("%6Bnown", poster.Size, poster.Hash) +
              line("..%2Fsecret", 28, 7) + "end\n");
    Write(folder, "cut-off", "Zarvesta pending posters 1\n" + entries.left(30));
    Write(folder, "empty-note", "Zarvesta pending posters 1\nend\n");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    WritePosters(root + "/poster");
    WriteCatalogues(root + "/catalogue");
    WriteSaveRecords(root + "/saverecord");
    WritePendingNotes(root + "/pendingposters");
    return 0;
}
