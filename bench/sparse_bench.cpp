// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue whose films file is 8 GiB (sparse: a full catalogue's 1024
// films, then holes), against the same catalogue with an ordinary films file:
// the window's start-up (made and shown, the wall drawn, in a process of its
// own) and the tool's compact (its load, and its save or its refusal), in
// interleaved rounds, compared by their medians. Target: each within 1 s of
// the ordinary one. Run: build/.../bench/sparse_bench [rounds]
#include "bench/benchsupport.h"
#include "bench/startupchild.h"
#include "tools/cataloguetool.h"
#include "tools/democatalogue.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFilms = 1024;
constexpr off_t kSparseBytes = off_t(8) << 30;

double RunStartUp(const QString& catalogue) {
    return RunChild({"--startup", catalogue}).Ms;
}

// The films file as the round starts: the catalogue's own bytes, and for the
// sparse one a hole up to 8 GiB after them. Compact rewrites it when it saves.
void PlaceFilms(const QString& catalogue, const QByteArray& films, bool sparse) {
    const QString path = catalogue + "/base/records.dat";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(films) != films.size())
        std::abort();
    file.close();
    if (sparse && ::truncate(QFile::encodeName(path).constData(), kSparseBytes) != 0)
        std::abort();
}

// The compact's time; `told` keeps its exit code and first line.
double RunCompact(const QString& catalogue, QString& told) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    QElapsedTimer timer;
    timer.start();
    const int code = RunCatalogueTool({"compact", catalogue}, outStream, errStream);
    const double ms = Milliseconds(timer);
    outStream.flush();
    errStream.flush();
    told = QStringLiteral("%1: %2").arg(code).arg((code == 0 ? out : err).section('\n', 0, 0));
    return ms;
}

int Parent(int rounds) {
    QTemporaryDir dir;
    const QString ordinary = dir.filePath("ordinary");
    const QString sparse = dir.filePath("sparse");
    WriteDemoCatalogue(ProgramCatalogue(), ordinary, kFilms, 1930);
    WriteDemoCatalogue(ProgramCatalogue(), sparse, kFilms, 1930);
    QFile source(ordinary + "/base/records.dat");
    if (!source.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray films = source.readAll();
    PlaceFilms(sparse, films, true);

    std::vector<double> startOrdinary;
    std::vector<double> startSparse;
    std::vector<double> compactOrdinary;
    std::vector<double> compactSparse;
    RunStartUp(ordinary); // warms the files and the caches
    RunStartUp(sparse);
    QString toldOrdinary;
    QString toldSparse;
    for (int round = 0; round < rounds; ++round) {
        startOrdinary.push_back(RunStartUp(ordinary));
        startSparse.push_back(RunStartUp(sparse));
        PlaceFilms(ordinary, films, false);
        compactOrdinary.push_back(RunCompact(ordinary, toldOrdinary));
        PlaceFilms(sparse, films, true);
        compactSparse.push_back(RunCompact(sparse, toldSparse));
    }
    const double so = Median(startOrdinary);
    const double ss = Median(startSparse);
    const double co = Median(compactOrdinary);
    const double cs = Median(compactSparse);
    std::printf("medians of %d rounds, ms     ordinary   8 GiB sparse   difference\n", rounds);
    std::printf("start-up (window shown)  %10.1f %14.1f %12.1f\n", so, ss, ss - so);
    std::printf("compact                  %10.1f %14.1f %12.1f\n", co, cs, cs - co);
    std::printf("compact, ordinary: %s\ncompact, sparse: %s\n", qPrintable(toldOrdinary),
                qPrintable(toldSparse));
    const bool met = ss - so <= 1000 && cs - co <= 1000;
    std::printf("target: each within 1000 ms of the ordinary one: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == "--startup")
        return StartUpChild(sinceMain, args.value(1));
    return Parent(args.isEmpty() ? 5 : std::max(1, args.value(0).toInt()));
}
