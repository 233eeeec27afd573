// The poster wall's drawing on a full catalogue: 1024 posters of 180 x 250 at
// quality 70 in 10 rows, (a) as built, (b) with the decoding pool off, and (c)
// the baseline: the same files read and decoded one by one with bare libjpeg
// calls and the same settings. Run: build/.../bench/wall_bench
#include "mainwindow/form1.h"
#include "mainwindow/posterdecoding.h"
#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <jpeglib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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

// A catalogue of kFilms films with posters in a temporary working folder.
class Catalogue {
public:
    Catalogue() {
        QDir::setCurrent(dir_.path());
        QDir().mkpath("base/posters");
        ResetCatalogue();
        for (int k = 1; k <= kFilms; ++k) {
            TBitmap bitmap(180, 250);
            bitmap.Image() = MakePoster(k);
            TJPEGImage jpeg;
            jpeg.Assign(bitmap);
            jpeg.Compress();
            const QString path = "base/posters/" + PosterName(k) + ".jpg";
            jpeg.SaveToFile(path);
            paths_.push_back(path);
            AssignString(Films[k].Title, QString("Фильм %1").arg(k));
            AssignString(Films[k].PosterName, PosterName(k));
        }
        NextFilm = kFilms + 1;
        SaveCatalogue();
    }
    const std::vector<QString>& Paths() const { return paths_; }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::vector<QString> paths_;
};

Catalogue& TheCatalogue() {
    static Catalogue catalogue;
    QDir::setCurrent(catalogue.Path());
    return catalogue;
}

long ResidentKiB(const char* field);

// What the first drawing on the full catalogue added to the resident memory at
// its peak (the pool's threads and buffers included), beyond the wall image
// that the window had made already.
double firstDrawingMiB = -1;

TForm1& TheForm() {
    static std::unique_ptr<TForm1> form = [] {
        // The window starts on an empty catalogue: its start-up drawings
        // only paint the background.
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        auto f = std::make_unique<TForm1>();
        f->resize(1243, 838); // Panel7 850 x 838: 10 rows of 83 x 62 cells, 1290 cells
        TheCatalogue();       // makes the catalogue and works in its folder
        LoadCatalogue();
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = ResidentKiB("VmRSS:");
        f->DrawPosterWall(10);
        const long peak = ResidentKiB("VmHWM:");
        firstDrawingMiB = (peak - before) / 1024.0;
        return f;
    }();
    return *form;
}

long ResidentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// What one drawing adds to the process's resident memory at its peak, beyond
// what the wall's own image already holds.
double DrawingPeakMiB(TForm1& form) {
    form.DrawPosterWall(10); // the wall image exists and is touched
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ResidentKiB("VmRSS:");
    form.DrawPosterWall(10);
    const long peak = ResidentKiB("VmHWM:");
    return before < 0 || peak < 0 ? -1 : (peak - before) / 1024.0;
}

void BM_WallAsBuilt(benchmark::State& state) {
    TForm1& form = TheForm();
    SetPosterPoolEnabled(true);
    for (auto _ : state)
        form.DrawPosterWall(10);
    state.counters["cores"] = QThread::idealThreadCount();
    state.counters["added_MiB"] = DrawingPeakMiB(form);
    state.counters["first_MiB"] = firstDrawingMiB;
}

void BM_WallPoolOff(benchmark::State& state) {
    TForm1& form = TheForm();
    SetPosterPoolEnabled(false);
    for (auto _ : state)
        form.DrawPosterWall(10);
    SetPosterPoolEnabled(true);
}

// The pool's decoding alone, without the drawing on the wall.
void BM_PoolDecodingOnly(benchmark::State& state) {
    std::vector<TPosterJob> jobs;
    for (const QString& path : TheCatalogue().Paths())
        jobs.push_back({path, 58, 79});
    for (auto _ : state)
        DecodePostersInOrder(
            jobs, 180, 240, [] {},
            [](std::size_t, TDecodedPoster& p) { benchmark::DoNotOptimize(p.Cell.constBits()); });
}

// Bare libjpeg: each file read into memory and decoded whole, one after the other.
void BM_BareLibjpeg(benchmark::State& state) {
    const std::vector<QString>& paths = TheCatalogue().Paths();
    std::vector<unsigned char> row(180 * 3);
    for (auto _ : state) {
        for (const QString& path : paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr jerr;
            cinfo.err = jpeg_std_error(&jerr);
            jpeg_create_decompress(&cinfo);
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&cinfo, TRUE);
            cinfo.out_color_space = JCS_RGB;
            cinfo.do_fancy_upsampling = TRUE;
            cinfo.do_block_smoothing = TRUE;
            cinfo.dct_method = JDCT_FLOAT;
            jpeg_start_decompress(&cinfo);
            row.resize(cinfo.output_width * 3);
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&cinfo, rows, 1);
            }
            jpeg_finish_decompress(&cinfo);
            jpeg_destroy_decompress(&cinfo);
            benchmark::DoNotOptimize(row.data());
        }
    }
}

BENCHMARK(BM_WallAsBuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WallPoolOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PoolDecodingOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
