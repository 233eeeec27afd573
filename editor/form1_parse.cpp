#include "mainwindow/form1.h"

#include "editor/descriptionparser.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/core/codepage.h"

#include <QList>

void TForm1::Button4Click(QObject*) {
    ParseDescriptionText();
}

void TForm1::ParseDescriptionText() {
    // The description box does not wrap, so its lines are the lines as typed.
    QList<QByteArray> lines;
    for (const QString& line : Memo1->Lines())
        lines.append(StringToAnsi(line));
    const TParsedDescription parsed = ParseLabelledDescription(lines);

    const std::pair<const std::optional<QByteArray>*, TEdit*> boxes[] = {
        {&parsed.Title, Edit1},    {&parsed.Category, Edit2}, {&parsed.Year, Edit3},
        {&parsed.Duration, Edit4}, {&parsed.Premiere, Edit5}, {&parsed.Director, Edit6}};
    for (const auto& [value, edit] : boxes) {
        if (*value)
            edit->SetText(AnsiToString(**value));
    }
    if (parsed.Cast) {
        Memo2->Clear();
        for (const QByteArray& line : *parsed.Cast)
            Memo2->LinesAdd(AnsiToString(line));
    }
}
