// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue tool's check and export on a full catalogue (1024 films with
// their posters), each against the baseline B of the wall benchmark: the same
// poster files read and decoded one by one with bare libjpeg calls. The three
// are timed in interleaved rounds and compared as ratios of their medians, as
// an absolute time on a shared machine moves by a factor of 3. Targets: check,
// which decodes the posters on every core, at most 0.25 B with 8 cores or more
// (2 B with fewer); export at most 0.2 B. Run: build/.../bench/tool_bench [rounds]
#include "bench/benchsupport.h"
#include "tools/cataloguetool.h"
#include "tools/democatalogue.h"

#include "store/poster.h"
#include "store/tables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <thread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kFilms = 1024;

// The tool as its main runs it, its output kept in memory.
int RunTool(const QStringList& args) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunCatalogueTool(args, outStream, errStream);
    if (code != 0 && args.first() != QStringLiteral("check"))
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(args.first()), qPrintable(err));
    return code;
}

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    QTemporaryDir dir;
    const QString folder = dir.filePath("catalogue");
    WriteDemoCatalogue(ProgramCatalogue(), folder, kFilms, 1930);
    std::vector<QString> paths;
    for (int n = 1; n <= kFilms; ++n)
        paths.push_back(*PosterPath(TextOf(Films[n].PosterName), folder));

    std::vector<double> bare;
    std::vector<double> check;
    std::vector<double> exported;
    const QString out = dir.filePath("films.json");
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(Milliseconds([&] { BareDecode(paths); }));
        check.push_back(Milliseconds([&] { RunTool({"check", folder}); }));
        exported.push_back(Milliseconds([&] { RunTool({"export", folder, "-o", out}); }));
    }
    const double b = Median(bare);
    const double checkRatio = Median(check) / b;
    const double exportRatio = Median(exported) / b;
    const unsigned cores = std::thread::hardware_concurrency();
    const double checkTarget = cores >= 8 ? 0.25 : 2.0;
    std::printf("rounds %d, %u cores, medians: B (bare libjpeg, %d posters, one by one) %.1f ms, "
                "check %.1f ms, export %.1f ms\n",
                rounds, cores, kFilms, b, Median(check), Median(exported));
    std::printf("%-8s %10s %10s %8s\n", "", "median ms", "ratio", "target");
    std::printf("%-8s %10.1f %10.3f %8s\n", "B", b, 1.0, "");
    std::printf("%-8s %10.1f %10.3f %8.2f %s\n", "check", Median(check), checkRatio, checkTarget,
                checkRatio <= checkTarget ? "ok" : "OVER");
    std::printf("%-8s %10.1f %10.3f %8.2f %s\n", "export", Median(exported), exportRatio, 0.2,
                exportRatio <= 0.2 ? "ok" : "OVER");
    return checkRatio <= checkTarget && exportRatio <= 0.2 ? 0 : 1;
}
