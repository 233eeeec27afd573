// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "tests/toolkit/graphics/graphics_fixtures.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

// Reads and decodes files in sequence as a timing baseline, and reduces timer readings to medians
// in milliseconds.
void BareDecode(const std::vector<QString>& paths) {
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The empty callback drops the decoded rows, so no storing or drawing adds to the cost.
        BareDecodeRows(file.readAll(), [](int, int, int, const unsigned char*) {});
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Zero is tested first, as n / 2 - 1 would wrap round; 4, 1, 3, 2 sorts to 1, 2, 3, 4 and
    // gives (2 + 3) / 2 = 2.5.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}
