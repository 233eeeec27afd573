// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads a film's labelled description (one field per line, a tab between label
// and value) into the editor's boxes. The form owns the boxes, so the parser
// returns what to write; a field left empty here keeps the box's text.

// What one parse writes: a set field replaces its box's whole text (or, for the
// cast, the whole cast memo with these lines). Texts are windows-1251 bytes.
struct TParsedDescription {
    std::optional<QByteArray> Title;       // Edit1
    std::optional<QByteArray> Category;    // Edit2
    std::optional<QByteArray> Year;        // Edit3
    std::optional<QByteArray> Duration;    // Edit4
    std::optional<QByteArray> Premiere;    // Edit5
    std::optional<QByteArray> Director;    // Edit6
    std::optional<QList<QByteArray>> Cast; // Memo2: always six lines when set
};

// How many lines of the description are tested against the labels.
inline constexpr int ParsedLineCount = 21;

// The text after the first occurrence of separator in text, up to its end and
// untrimmed; empty when the separator does not occur (or is itself empty).
QByteArray TextAfterSeparator(QByteArrayView separator, QByteArrayView text);

// Tests one line against the labels, byte for byte at its very start, and records
// the value of the first five labels and the director (the whole next line) in
// result. Returns true exactly when the line begins with the cast label; the
// caller then gathers the cast.
bool ParseLabelledLine(QByteArrayView line, QByteArrayView nextLine, TParsedDescription& result);

// Lines 1 to 21 of the memo, each tested in turn, lines beyond the text read as
// empty. A label met again later overwrites the earlier value. The cast is the
// text after the tab of its label line and the five lines after it, whole.
TParsedDescription ParseLabelledDescription(const QList<QByteArray>& memoLines);
