// SPDX-License-Identifier: GPL-3.0-or-later
// A pasted film description from outside, as the description box's lines: the
// plain parser on the byte lines, then the form's handler on the same text.
// A parsed cast is always the label's line and the five lines after it.

#include "fuzz/fuzzsupport.h"

#include "editor/catalogueeditor.h"
#include "editor/descriptionparser.h"
#include "mainwindow/form1.h"
#include "toolkit/controls/memo.h"
#include "toolkit/core/codepage.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

// The lines of a text as a memo takes them: a line ends at CR LF, LF or CR.
QList<QByteArray> SplitLines(QByteArrayView text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.append(text.sliced(start, i - start).toByteArray());
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.sliced(start).toByteArray());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFormFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const TParsedDescription parsed = ParseLabelledDescription(SplitLines(text));
    if (parsed.Cast && parsed.Cast->size() != 6)
        Fault("a cast of other than six lines");

    TForm1& form = FuzzForm();
    form.Memo1->SetText(AnsiToString(text));
    FuzzEditor().ParseDescriptionText();
    if (!TakeErrorBoxes().isEmpty())
        Fault("an error box while parsing");
    return 0;
}
