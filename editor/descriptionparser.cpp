// SPDX-License-Identifier: GPL-3.0-or-later
#include "descriptionparser.h"

#include "toolkit/core/codepage.h"

#include <QString>

namespace {

// Turns the lines of a memo into film fields: ParseLabelledDescription walks the first
// ParsedLineCount lines, ParseLabelledLine matches each against the labels, and TextAfterSeparator
// cuts out the value behind the tab. Matching is on bytes, so the lines must be in the encoding
// StringToAnsi produces.
constexpr char Tab = '\t';

// The labels as the memo's bytes hold them, converted once.
struct TLabels {
    QByteArray Title = StringToAnsi(QStringLiteral("Название"));
    QByteArray Category = StringToAnsi(QStringLiteral("Категория"));
    QByteArray Year = StringToAnsi(QStringLiteral("Год выпуска"));
    QByteArray Duration = StringToAnsi(QStringLiteral("Время"));
    QByteArray Premiere = StringToAnsi(QStringLiteral("Премьера"));
    QByteArray Director = StringToAnsi(QStringLiteral("Режиссер"));
    QByteArray Cast = StringToAnsi(QStringLiteral("В ролях"));
};

const TLabels& Labels() {
    static const TLabels labels;
    return labels;
}

// Past the end the line is empty, which lets callers look ahead without checking the length.
QByteArrayView LineAt(const QList<QByteArray>& lines, qsizetype index) {
    return index < lines.size() ? QByteArrayView(lines[index]) : QByteArrayView();
}

} // namespace

// Cuts at the first separator only: with a tab, "a\tb\tc" gives "b\tc".
QByteArray TextAfterSeparator(QByteArrayView separator, QByteArrayView text) {
    if (separator.isEmpty())
        return {};
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return {};
    return text.sliced(at + separator.size()).toByteArray();
}

// A label without a tab empties its field, and a repeated label overwrites the earlier value.
// Director takes the whole next line instead. True means that the cast starts here, which the
// caller collects.
bool ParseLabelledLine(QByteArrayView line, QByteArrayView nextLine, TParsedDescription& result) {
    const TLabels& labels = Labels();
    const QByteArrayView tab(&Tab, 1);
    if (line.startsWith(labels.Title))
        result.Title = TextAfterSeparator(tab, line);
    if (line.startsWith(labels.Category))
        result.Category = TextAfterSeparator(tab, line);
    if (line.startsWith(labels.Year))
        result.Year = TextAfterSeparator(tab, line);
    if (line.startsWith(labels.Duration))
        result.Duration = TextAfterSeparator(tab, line);
    if (line.startsWith(labels.Premiere))
        result.Premiere = TextAfterSeparator(tab, line);
    if (line.startsWith(labels.Director))
        result.Director = nextLine.toByteArray();
    return line.startsWith(labels.Cast);
}

TParsedDescription ParseLabelledDescription(const QList<QByteArray>& memoLines) {
    TParsedDescription result;
    const QByteArrayView tab(&Tab, 1);
    for (qsizetype i = 0; i < ParsedLineCount; ++i) {
        const QByteArrayView line = LineAt(memoLines, i);
        if (!ParseLabelledLine(line, LineAt(memoLines, i + 1), result))
            continue;
        // Holds six entries: the rest of this line and the next five, empty where the memo ends.
        // The index i does not skip them, so those within the loop's range are still checked for
        // labels.
        QList<QByteArray> cast;
        cast.reserve(6);
        cast.append(TextAfterSeparator(tab, line));
        for (qsizetype k = 1; k <= 5; ++k)
            cast.append(LineAt(memoLines, i + k).toByteArray());
        result.Cast = std::move(cast);
    }
    return result;
}
