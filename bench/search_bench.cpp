// SPDX-License-Identifier: GPL-3.0-or-later
// A key press in the find box on a full catalogue of 1024 films whose title,
// director and four cast lines are filled to their capacities, in the worst
// case: no film matches, so every film is scanned. (a) the scan as built, for
// a text of five letters and for a single letter, (b) the whole key press
// through the form (the scan, the box's signs), and (c) the baseline: the same bytes searched by
// std::search with no folding. The rounds are interleaved and the medians reported side by side, as
// these machines are shared. Run: build/.../bench/search_bench
#include "bench/benchsupport.h"
#include "mainwindow/filmsearch.h"
#include "mainwindow/form1.h"
#include "store/tables.h"
#include "toolkit/controls/edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kFilms = 1024;
constexpr int kRounds = 41;
constexpr int kPressesPerRound = 50;

// Names and words of a real catalogue, so that the letters come as often as
// they do there, and the needle's start ("ова") is found over and over.
const char* const kWords[] = {
    "Иванов",  "Петрова", "Сергеевич", "Ольга",         "Остроумова", "Андрей",  "Мягков",
    "Ёлкина",  "Барбара", "Брыльска",  "Юрий",          "Яковлев",    "Фрунзик", "Мкртчян",
    "Леонов",  "Евгений", "Гурченко",  "Людмила",       "Рязанов",    "Эльдар",  "Данелия",
    "Георгий", "Гайдай",  "Леонид",    "Смоктуновский", "Никулин",    "Вицин",   "Моргунов",
};

template <std::size_t N> void Fill(TShortString<N>& field, int seed) {
    QString text;
    for (int i = seed; text.size() < int(N); ++i)
        text += QString::fromUtf8(kWords[(i * 7) % std::size(kWords)]) + ' ';
    AssignString(field, text.left(N));
}

void FillCatalogue() {
    ResetCatalogue();
    for (int k = 1; k <= kFilms; ++k) {
        TFilmRecord& f = Films[k];
        Fill(f.Title, k);
        Fill(f.Director, k + 1);
        Fill(f.Cast1, k + 2);
        Fill(f.Cast2, k + 3);
        Fill(f.Cast3, k + 4);
        Fill(f.Cast4, k + 5);
    }
    NextFilm = kFilms + 1;
}

// In no film: it starts as many of the words do. And the first key press of a
// letter that no film holds, where no jump is possible.
const QString kNeedle = QStringLiteral("ова ъ");
const QString kLetter = QStringLiteral("ъ");

// Microseconds per press of one round of presses.
double Round(const std::function<void()>& press) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPressesPerRound; ++i)
        press();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / kPressesPerRound;
}

bool Baseline(const QByteArray& needle) {
    bool found = false;
    for (int k = 1; k <= kFilms; ++k) {
        const TFilmRecord& f = Films[k];
        for (const QByteArrayView text : {TextOf(f.Title), TextOf(f.Director), TextOf(f.Cast1),
                                          TextOf(f.Cast2), TextOf(f.Cast3), TextOf(f.Cast4)})
            found |=
                std::search(text.begin(), text.end(), needle.begin(), needle.end()) != text.end();
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The form opens an empty catalogue in a folder of its own; the working
    // folder stays as it was.
    QTemporaryDir folder;
    auto form = std::make_unique<TForm1>(ProgramCatalogue(), folder.path());
    FillCatalogue();
    form->ToggleFindBox();
    form->Edit9->setText(kNeedle);
    if (FindFilm(ProgramCatalogue(), kNeedle, 1, TFindStep::FromCurrent) ||
        FindFilm(ProgramCatalogue(), kLetter, 1, TFindStep::Next) ||
        Baseline(StringToAnsi(kNeedle))) {
        std::fprintf(stderr, "search_bench: the needle is in the catalogue\n");
        return 1;
    }
    const QByteArray needle = *FoldedSearchText(kNeedle);
    volatile bool sink = false;
    const std::function<void()> scan = [&] {
        sink = FindFilm(ProgramCatalogue(), kNeedle, 1, TFindStep::Next).has_value();
    };
    const std::function<void()> letter = [&] {
        sink = FindFilm(ProgramCatalogue(), kLetter, 1, TFindStep::Next).has_value();
    };
    const std::function<void()> keyPress = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(form->Edit9, &press);
    };
    const std::function<void()> baseline = [&] { sink = Baseline(needle); };

    std::vector<double> scans, letters, presses, baselines;
    for (int round = 0; round < kRounds; ++round) {
        scans.push_back(Round(scan));
        letters.push_back(Round(letter));
        presses.push_back(Round(keyPress));
        baselines.push_back(Round(baseline));
    }
    const double s = Median(scans), l = Median(letters), p = Median(presses), b = Median(baselines);
    std::printf("films %d, bytes scanned per press %d, %d rounds of %d presses, medians:\n", kFilms,
                kFilms * (140 + 64 + 4 * 80), kRounds, kPressesPerRound);
    std::printf("  scan as built (no match)       %8.1f us per key press\n", s);
    std::printf("  scan for one letter (no match) %8.1f us\n", l);
    std::printf("  key press through the find box %8.1f us\n", p);
    std::printf("  baseline, std::search unfolded %8.1f us\n", b);
    std::printf("  scan / baseline %.2f, key press / scan %.2f\n", s / b, p / s);
    return 0;
}
