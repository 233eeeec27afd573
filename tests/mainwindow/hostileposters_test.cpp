// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "mainwindow/posterdecoding.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "toolkit/graphics/jpegcodec.h"

#include <QByteArray>

#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

// Posters made to cost: whole-picture buffers from a header alone, files of
// the largest size, scans without end. A start-up on films that all share one
// such file stays within a bounded resident memory and a bounded time of one
// core per poster, whatever the number of cores.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The bounds of a start-up. The drawing itself holds no more than about
// 832 MiB; the rest of the test process comes on top. A sanitized build keeps
// freed memory in quarantine and runs several times slower.
constexpr double kMaxResidentMiB = 1024;
constexpr double kMaxCpuSecondsPerPoster = kSanitized ? 8.0 : 1.0;

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Bits into entropy-coded bytes, a 0 stuffed after every 0xFF.
class TBitWriter {
public:
    void Put(unsigned bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1);
            if (++filled_ == 8)
                Flush();
        }
    }
    QByteArray Finish() {
        while (filled_ != 0)
            Put(1, 1);
        return std::move(bytes_);
    }

private:
    void Flush() {
        bytes_ += char(byte_);
        if (byte_ == 0xFF)
            bytes_ += '\0';
        byte_ = 0;
        filled_ = 0;
    }
    QByteArray bytes_;
    unsigned byte_ = 0;
    int filled_ = 0;
};

QByteArray Segment(int marker, const QByteArray& payload) {
    QByteArray segment("\xFF", 1);
    segment += char(marker);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return segment + payload;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes += char(v);
    return bytes;
}

// A complete progressive 4:2:0 picture of one grey: a DC scan of zero
// differences, then for each component one AC scan of nothing but end-of-band
// runs, and `repeats` more of the luminance's AC scan. Small as a file, whole
// as a picture.
QByteArray ProgressiveGrey(int width, int height, int repeats) {
    QByteArray dqt("\0", 1);
    dqt += QByteArray(64, '\1');
    const QByteArray sof = Bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3, 1,
                                  0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    // One code of one bit in each table: DC category 0, AC EOB run of 2^14 and more.
    QByteArray counts(16, '\0');
    counts[0] = 1;
    const QByteArray dht =
        Bytes({0x00}) + counts + Bytes({0x00}) + Bytes({0x10}) + counts + Bytes({0xE0});
    QByteArray jpeg =
        QByteArray("\xFF\xD8", 2) + Segment(0xDB, dqt) + Segment(0xC2, sof) + Segment(0xC4, dht);

    const int mcus = ((width + 15) / 16) * ((height + 15) / 16);
    TBitWriter dc;
    for (int i = 0; i < mcus * 6; ++i)
        dc.Put(0, 1);
    jpeg += Segment(0xDA, Bytes({3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0})) + dc.Finish();

    const auto acScan = [&](int component, int blocks) {
        TBitWriter ac;
        // Code 0, then the 14 bits of a run of 32767; the last run may go past
        // the scan's end, where it is dropped.
        for (; blocks > 0; blocks -= 32767)
            ac.Put(32767 - 16384, 15);
        return Segment(0xDA, Bytes({1, component, 0x00, 1, 63, 0})) + ac.Finish();
    };
    const int lumaBlocks = ((width + 7) / 8) * ((height + 7) / 8);
    const int chromaBlocks = ((width + 15) / 16) * ((height + 15) / 16);
    const QByteArray luma = acScan(1, lumaBlocks);
    jpeg += luma + acScan(2, chromaBlocks) + acScan(3, chromaBlocks);
    for (int i = 0; i < repeats; ++i)
        jpeg += luma;
    return jpeg + QByteArray("\xFF\xD9", 2);
}

// The header of a progressive picture and the first bytes of its first scan.
QByteArray CutOffProgressive(int width, int height, int sampling) {
    const QByteArray small = MakeJpeg(
        {.Width = 16, .Height = 16, .Progressive = true, .HSamp = sampling, .VSamp = sampling});
    for (const TSegment& segment : Segments(small)) {
        if (segment.Marker == 0xDA) // the marker, its length, its header, one byte of data
            return WithFrameSize(small.left(segment.Offset + 4 + segment.Payload.size() + 1), width,
                                 height);
    }
    return {};
}

struct THostileCase {
    const char* Name;
    QByteArray (*Make)();
    int Films;
    const char* Message; // the error box of each drawing, or none
};

void PrintTo(const THostileCase& c, std::ostream* out) {
    *out << c.Name;
}

class HostilePosters : public FormTest, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostilePosters, StartUpStaysWithinMemoryAndTime) {
    const THostileCase& c = GetParam();
    Folder.WriteFile("base/posters/hostile.jpg", c.Make());
    for (int k = 1; k <= c.Films; ++k)
        PutFilm(uint16_t(k), {.Title = "Фильм", .Poster = "hostile"});
    std::ofstream("/proc/self/clear_refs") << "5";
    const double cpuBefore = CpuSeconds();
    const auto form = OpenForm();
    const double cpu = CpuSeconds() - cpuBefore;
    const double peakMiB = StatusKiB("VmHWM:") / 1024.0;
    RecordProperty("peak_MiB", std::to_string(peakMiB));
    RecordProperty("cpu_s", std::to_string(cpu));
    std::printf("%s: peak %.0f MiB, %.2f s CPU for %d films\n", c.Name, peakMiB, cpu, c.Films);
    // A start-up draws the wall at most three times: its own drawing, its first
    // size and the shown window's.
    EXPECT_LT(cpu, kMaxCpuSecondsPerPoster * 3 * c.Films + 2.0);
    if (!kSanitized) {
        EXPECT_LT(peakMiB, kMaxResidentMiB);
    }
    if (c.Message == nullptr) {
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(" | ").toStdString();
    } else {
        EXPECT_FALSE(Boxes.isEmpty());
        EXPECT_EQ(Boxes, QStringList(Boxes.size(), c.Message));
    }
}

QByteArray CutOff444() {
    return CutOffProgressive(9400, 9000, 1);
}
QByteArray CutOff420() {
    return CutOffProgressive(10000, 10000, 2);
}
QByteArray CompleteProgressive() {
    return ProgressiveGrey(10000, 10000, 0);
}
QByteArray EndlessScans() {
    return ProgressiveGrey(10000, 10000, 490);
}
// A valid picture followed by padding, near the largest file that is read.
QByteArray LargestFile() {
    return MakeJpeg({.Width = 180, .Height = 250}) + QByteArray(250 * 1024 * 1024, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostilePosters,
    ::testing::Values(THostileCase{"CutOff9400x9000At444", CutOff444, 6, nullptr},
                      THostileCase{"CutOff10000x10000At420", CutOff420, 6, nullptr},
                      THostileCase{"Complete10000x10000", CompleteProgressive, 6, nullptr},
                      THostileCase{"LargestFile", LargestFile, 6, nullptr},
                      // Refused once its scans come to too many blocks.
                      THostileCase{"EndlessScans", EndlessScans, 6, "JPEG error #16."}),
    [](const ::testing::TestParamInfo<THostileCase>& param) {
        return std::string(param.param.Name);
    });

} // namespace
