// SPDX-License-Identifier: GPL-3.0-or-later
// The poster wall's drawing on a full catalogue: 1024 posters of 180 x 250 at
// quality 70 in 10 rows, measured side by side, round by round on the same
// files: (a) the drawing as built, (b) the drawing with the decoding pool off,
// (c) B, the same files read and decoded one by one with bare libjpeg calls
// and the same settings, (d) a change of the filter's criteria to one that
// keeps half of the films (every second one is a cartoon) and (e) the clearing
// of it, which draws the whole wall again, (f) a drawing of the whole
// catalogue ordered by year, (g) a change of that order to the titles' (the
// films ordered and drawn again) and the ordering alone, and the program's start-up (three
// drawings) on that catalogue and on an empty one. One run measures 1, 2, 4 and all cores, each
// in a process of its own under that affinity, and prints one table of the
// medians and the ratios of the medians.
//
// Run: build/.../bench/wall_bench [rounds]
// The start-ups and the first drawing are processes of their own, given their
// catalogue's folder; no process changes its working folder.
#include "bench/benchsupport.h"
#include "bench/startupchild.h"
#include "mainwindow/filmfilter.h"
#include "mainwindow/form1.h"
#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/processcost.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFilms = 1024;

QString PosterName(int k) {
    return QString("p%1").arg(k, 9, 10, QLatin1Char('0'));
}

// A poster with some detail, so that decoding costs what a real one does.
QImage MakePoster(int k) {
    QImage image(180, 250, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, 180, 250);
    gradient.setColorAt(0, QColor::fromHsv((k * 37) % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv((k * 91) % 360, 160, 60));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 18, QFont::Bold));
    painter.drawText(QRect(10, 20, 160, 200), Qt::TextWordWrap,
                     QString("Фильм номер %1, год %2").arg(k).arg(1930 + k % 90));
    for (int i = 0; i < 40; ++i)
        painter.drawLine((k * i * 13) % 180, 250, (k + i * 29) % 180, 120);
    return image;
}

// A catalogue of kFilms films with posters in `folder`, and an empty one in
// `emptyFolder`.
void MakeCatalogues(const QString& folder, const QString& emptyFolder) {
    QDir(folder).mkpath("base/posters");
    QDir(emptyFolder).mkpath("base");
    ResetCatalogue();
    SaveCatalogue(emptyFolder);
    for (int k = 1; k <= kFilms; ++k) {
        TBitmap bitmap(180, 250);
        bitmap.Image() = MakePoster(k);
        TJPEGImage jpeg;
        jpeg.Assign(bitmap);
        jpeg.Compress();
        jpeg.SaveToFile(folder + "/base/posters/" + PosterName(k) + ".jpg");
        AssignString(Films[k].Title, QString("Фильм %1").arg(k));
        AssignString(Films[k].PosterName, PosterName(k));
        AssignString(Films[k].Year, QString::number(1930 + k * 37 % 90));
        AssignString(Films[k].Duration, QString("1:%1:00").arg(k * 13 % 60, 2, 10, QChar('0')));
        Films[k].IsFilm = k % 2;
        Films[k].IsCartoon = 1 - k % 2;
    }
    NextFilm = kFilms + 1;
    SaveCatalogue(folder);
    ResetCatalogue();
}

struct TCoreTime {
    long long Busy = 0;
    long long Total = 0;
    long long Steal = 0; // time the hypervisor gave to other machines
};

// Busy, total and stolen time of each core so far, from /proc/stat.
std::vector<TCoreTime> CoreTimes() {
    std::vector<TCoreTime> times;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ')
            continue;
        std::istringstream fields(line.substr(3));
        long long cpu = 0, total = 0, idle = 0, steal = 0, value = 0;
        fields >> cpu;
        for (int i = 0; fields >> value; ++i) {
            total += value;
            if (i == 3 || i == 4) // idle, iowait
                idle += value;
            if (i == 7)
                steal = value;
        }
        times.resize(std::max<size_t>(times.size(), size_t(cpu) + 1));
        times[size_t(cpu)] = {total - idle, total, steal};
    }
    return times;
}

// Keeps the `cores` least busy of the cores the process may run on: the
// machine is shared, and a core that another program keeps busy would measure
// that program.
void RunOnCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const auto before = CoreTimes();
    QThread::msleep(300);
    const auto after = CoreTimes();
    std::vector<std::pair<double, int>> load;
    for (size_t cpu = 0; cpu < after.size() && cpu < before.size(); ++cpu) {
        if (!CPU_ISSET(int(cpu), &allowed))
            continue;
        const double total = double(after[cpu].Total - before[cpu].Total);
        load.push_back(
            {total > 0 ? double(after[cpu].Busy - before[cpu].Busy) / total : 0, int(cpu)});
    }
    std::sort(load.begin(), load.end());
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (size_t i = 0; i < load.size() && int(i) < cores; ++i)
        CPU_SET(load[i].second, &chosen);
    sched_setaffinity(0, sizeof chosen, &chosen);
}

// The share of the process's cores' time since `before` that the hypervisor
// gave to other machines: on a shared host it tells how far to trust a row.
double StealPercent(const std::vector<TCoreTime>& before) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    const std::vector<TCoreTime> after = CoreTimes();
    long long steal = 0, total = 0;
    for (size_t cpu = 0; cpu < after.size() && cpu < before.size(); ++cpu) {
        if (!CPU_ISSET(int(cpu), &mine))
            continue;
        steal += after[cpu].Steal - before[cpu].Steal;
        total += after[cpu].Total - before[cpu].Total;
    }
    return total > 0 ? 100.0 * double(steal) / double(total) : 0;
}

// The first-drawing child: the window starts on the empty catalogue (its wall
// image made and painted), then the full one is loaded and drawn once; prints
// what that drawing added to the resident memory at its peak, the pool's
// threads and buffers included.
int FirstDrawing(const QString& empty, const QString& catalogue) {
    auto form = std::make_unique<TForm1>(ProgramCatalogue(), empty);
    form->resize(1243, 838);
    form->CatalogueFolder = catalogue;
    LoadCatalogue(catalogue);
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    form->DrawPosterWall(10);
    std::printf("0 %ld\n", StatusKiB("VmHWM:") - before);
    return 0;
}

// What one drawing adds to the process's resident memory at its peak, beyond
// what the wall's own image already holds.
double DrawingPeakMiB(TForm1& form) {
    form.DrawPosterWall(10);
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    form.DrawPosterWall(10);
    const long peak = StatusKiB("VmHWM:");
    return before < 0 || peak < 0 ? -1 : (peak - before) / 1024.0;
}

struct TSamples {
    std::vector<double> Built, PoolOff, Bare, Half, Clear, Ordered, Reorder, Sort, Full, Empty,
        First;
};

// One round: each case once, in the same order, on the same files.
void Round(TForm1& form, const std::vector<QString>& paths, const QString& fullFolder,
           const QString& emptyFolder, TSamples& s) {
    QElapsedTimer timer;
    form.PosterDecoding.Pool = true;
    timer.start();
    form.DrawPosterWall(10);
    s.Built.push_back(Milliseconds(timer));
    form.PosterDecoding.Pool = false;
    timer.start();
    form.DrawPosterWall(10);
    s.PoolOff.push_back(Milliseconds(timer));
    form.PosterDecoding.Pool = true;
    timer.start();
    BareDecode(paths);
    s.Bare.push_back(Milliseconds(timer));
    TFilmFilter films;
    films.Kind = TFilmKind::Films;
    timer.start();
    form.WallFilter = films;
    form.ApplyWallFilter();
    s.Half.push_back(Milliseconds(timer));
    timer.start();
    form.WallFilter = TFilmFilter{};
    form.ApplyWallFilter();
    s.Clear.push_back(Milliseconds(timer));
    TFilmFilter byYear;
    byYear.Order = {TFilmOrder::Year, false};
    form.WallFilter = byYear;
    form.ApplyWallFilter();
    timer.start();
    form.DrawPosterWall(10);
    s.Ordered.push_back(Milliseconds(timer));
    TFilmFilter byTitle;
    byTitle.Order = {TFilmOrder::Title, false};
    timer.start();
    form.WallFilter = byTitle;
    form.ApplyWallFilter();
    s.Reorder.push_back(Milliseconds(timer));
    timer.start();
    const std::vector<uint16_t> sorted = FilteredFilms(ProgramCatalogue(), byYear);
    s.Sort.push_back(Milliseconds(timer));
    if (sorted.size() != std::size_t(kFilms))
        std::abort();
    form.WallFilter = TFilmFilter{};
    form.ApplyWallFilter();
    s.Full.push_back(RunChild({"--startup", fullFolder}).Ms);
    s.Empty.push_back(RunChild({"--startup", emptyFolder}).Ms);
    s.First.push_back(RunChild({"--first", emptyFolder, fullFolder}).MiB);
}

// The measuring child, under an affinity of `cores`: prints one row of the table.
int Measure(int cores, const QString& fullFolder, const QString& emptyFolder, int rounds) {
    auto form = std::make_unique<TForm1>(ProgramCatalogue(), fullFolder);
    form->resize(1243, 838); // Panel7 850 x 838: 10 rows of 83 x 62 cells, 1290 cells
    std::vector<QString> paths;
    for (int k = 1; k <= kFilms; ++k)
        paths.push_back(fullFolder + "/base/posters/" + PosterName(k) + ".jpg");
    TSamples s;
    Round(*form, paths, fullFolder, emptyFolder, s); // warms the files, the pool and the caches
    s = TSamples{};
    const std::vector<TCoreTime> before = CoreTimes();
    for (int r = 0; r < rounds; ++r)
        Round(*form, paths, fullFolder, emptyFolder, s);
    const double steal = StealPercent(before);
    const double a = Median(s.Built), b = Median(s.PoolOff), bare = Median(s.Bare);
    const double full = Median(s.Full), empty = Median(s.Empty);
    const double half = Median(s.Half), clear = Median(s.Clear);
    const double ordered = Median(s.Ordered), reorder = Median(s.Reorder);
    std::printf("| %5d | %4d | %8.1f | %8.1f | %8.1f | %5.2f | %5.2f | %8.1f | %5.2f | %8.1f | "
                "%8.1f | %5.3f | %8.1f | %5.3f | %7.3f | "
                "%8.1f | %8.1f | %11.2f | %9.1f | %9.1f | %7.1f |\n",
                cores, QThread::idealThreadCount(), a, b, bare, a / bare, b / a, half, half / a,
                clear, ordered, ordered / a, reorder, reorder / a, Median(s.Sort), full, empty,
                (full - empty) / bare, Median(s.First), DrawingPeakMiB(*form), steal);
    return 0;
}

int Parent(int rounds) {
    QTemporaryDir full;
    QTemporaryDir empty;
    MakeCatalogues(full.path(), empty.path());
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    const int all = CPU_COUNT(&allowed);
    std::vector<int> counts;
    for (const int n : {1, 2, 4, all})
        if (n <= all && std::find(counts.begin(), counts.end(), n) == counts.end())
            counts.push_back(n);
    std::printf(
        "%d cores, %d rounds, medians in ms; B = (c); (d) half = a filter keeping 512 "
        "of the 1024 posters set, (e) clear = cleared again; (f) ordered = a drawing of the "
        "whole catalogue ordered by year, (g) reorder = the order changed to the "
        "titles' (ordered and drawn), sort = the films ordered alone; start-ups of three "
        "drawings; "
        "first = what the first drawing adds to the resident memory beyond the "
        "wall image, redraw = what a later one adds, steal = the share of the cores' time "
        "that the hypervisor gave to other machines meanwhile\n\n",
        all, rounds);
    std::printf("| cores | pool | (a) built | (b) off | (c) B | a / B | b / a | (d) half | d / a | "
                "(e) clear | (f) ordered | f / a | (g) reorder | g / a | sort | start 1024 | "
                "start 0 | (1024-0) / B | first MiB | redraw MiB | steal %% |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
                "---|\n");
    std::fflush(stdout);
    for (const int n : counts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--measure", QString::number(n), full.path(), empty.path(), QString::number(rounds)});
        child.waitForFinished(-1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    // Before the application and its threads, so that all of them keep to it.
    if (args.value(0) == "--measure")
        RunOnCores(args.value(1).toInt());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (args.value(0) == "--startup")
        return StartUpChild(sinceMain, args.value(1));
    if (args.value(0) == "--first")
        return FirstDrawing(args.value(1), args.value(2));
    if (args.value(0) == "--measure")
        return Measure(args.value(1).toInt(), args.value(2), args.value(3), args.value(4).toInt());
    return Parent(args.isEmpty() ? 7 : std::max(1, args.value(0).toInt()));
}
