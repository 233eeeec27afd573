// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "mainwindow/posterdecoding.h"
#include "tests/support/processcost.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"
#include "toolkit/graphics/jpegcodec.h"

#include <QByteArray>

#include <string>
#include <vector>

// Posters made to cost: whole-picture buffers from a header alone, files of
// the largest size, scans without end. A start-up on films that share one
// such file, or have one each, stays within a bounded resident memory and a
// bounded time of one core per poster, whatever the number of cores.

namespace {

// The bounds of a start-up. The drawing itself holds no more than about
// 832 MiB; the rest of the test process comes on top. A sanitized build keeps
// freed memory in quarantine and runs several times slower.
constexpr double kMaxResidentMiB = 1024;
constexpr double kMaxCpuSecondsPerPoster = SanitizedBuild ? 8.0 : 1.0;

struct THostileCase {
    const char* Name;
    QByteArray (*Make)(int film); // the poster of the film numbered film
    int Films;
    bool Shared;         // all films name the first film's poster
    const char* Message; // the error box of each drawing, or none
    // The bound of the start-up's time; without one, a time per poster.
    double MaxCpuSeconds = 0;
};

void PrintTo(const THostileCase& c, std::ostream* out) {
    *out << c.Name;
}

class HostilePosters : public FormTest, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostilePosters, StartUpStaysWithinMemoryAndTime) {
    const THostileCase& c = GetParam();
    for (int k = 1; k <= c.Films; ++k) {
        const QString name = c.Shared ? "hostile" : QString("hostile%1").arg(k);
        if (k == 1 || !c.Shared)
            Folder.WriteFile("base/posters/" + name + ".jpg", c.Make(k));
        PutFilm(uint16_t(k), {.Title = "Фильм", .Poster = name});
    }
    ResetPeakResident();
    const double cpuBefore = CpuSeconds();
    const auto form = OpenForm();
    const double cpu = CpuSeconds() - cpuBefore;
    const double peakMiB = StatusKiB("VmHWM:") / 1024.0;
    RecordProperty("peak_MiB", std::to_string(peakMiB));
    RecordProperty("cpu_s", std::to_string(cpu));
    std::printf("%s: peak %.0f MiB, %.2f s CPU for %d films\n", c.Name, peakMiB, cpu, c.Films);
    // A start-up draws the wall at most three times: its own drawing, its first
    // size and the shown window's.
    if (c.MaxCpuSeconds > 0) {
        EXPECT_LT(cpu, c.MaxCpuSeconds * (SanitizedBuild ? 8 : 1));
    } else {
        EXPECT_LT(cpu, kMaxCpuSecondsPerPoster * 3 * c.Films + 2.0);
    }
    if (!SanitizedBuild) {
        EXPECT_LT(peakMiB, kMaxResidentMiB);
    }
    if (c.Message == nullptr) {
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(" | ").toStdString();
    } else {
        EXPECT_FALSE(Boxes.isEmpty());
        EXPECT_EQ(Boxes, QStringList(Boxes.size(), c.Message));
    }
}

// The header of a progressive picture declared width x height (9400 x 9000
// and less at 4:4:4, 10000 x 10000 and less at 4:2:0) and the first byte of
// its first scan; film k's is k % 100 columns narrower.
QByteArray CutOff444(int film) {
    return CutOffAfterHeader(
        MakeJpeg({.Width = 16, .Height = 16, .Progressive = true, .HSamp = 1, .VSamp = 1}),
        9400 - film % 100, 9000);
}
QByteArray CutOff420(int film) {
    return CutOffAfterHeader(MakeJpeg({.Width = 16, .Height = 16, .Progressive = true}),
                             10000 - film % 100, 10000);
}
QByteArray CompleteProgressive(int) {
    return FlatJpeg({.Width = 10000, .Height = 10000});
}
// What a cut-off 9400 x 9000 header asked for, in a file that holds it:
// 507 MB of coefficients, nearly all that libjpeg may take.
QByteArray Complete444(int) {
    return FlatJpeg({.Width = 9400, .Height = 9000, .Sampling = 1});
}
QByteArray EndlessScans(int) {
    return FlatJpeg({.Width = 10000, .Height = 10000, .RepeatedScans = 490});
}
// A valid picture followed by padding, near the largest file that is read.
QByteArray LargestFile(int) {
    return MakeJpeg({.Width = 180, .Height = 250}) + QByteArray(250 * 1024 * 1024, '\0');
}

// A cut-off header is refused at once: the first one ends each drawing.
constexpr const char* kCutOff = "JPEG error #43.";

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostilePosters,
    ::testing::Values(
        THostileCase{"CutOff9400x9000At444", CutOff444, 30, true, kCutOff},
        THostileCase{"CutOff10000x10000At420", CutOff420, 6, true, kCutOff},
        THostileCase{"CutOff9400x9000At444Each", CutOff444, 1024, false, kCutOff, 5.0},
        THostileCase{"CutOff10000x10000At420Each", CutOff420, 1024, false, kCutOff, 5.0},
        THostileCase{"Complete10000x10000", CompleteProgressive, 6, true, nullptr},
        THostileCase{"Complete9400x9000At444", Complete444, 6, true, nullptr},
        THostileCase{"LargestFile", LargestFile, 6, true, nullptr},
        // Refused once its scans come to too many blocks.
        THostileCase{"EndlessScans", EndlessScans, 6, true, "JPEG error #16."}),
    [](const ::testing::TestParamInfo<THostileCase>& param) {
        return std::string(param.param.Name);
    });

} // namespace
