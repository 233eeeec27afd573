// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/form1.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>

// Helpers for driving the editor of the main window as an author does.

// Selects a row of the film list, as a pick on the wall does.
void SelectRow(TForm1& form, int row);
// Puts lines into a memo as its whole text, without raising its change event.
void SetLines(TMemo* memo, const QStringList& lines);

// A byte image of the whole catalogue in memory, to show that an operation
// changed nothing (or exactly what it should).
struct TablesImage {
    QByteArray Films;
    QByteArray Rows;
    QByteArray Lines;
    uint16_t NextFilm = 0;
    uint16_t NextDescriptionRow = 0;
    uint16_t NextDescriptionLine = 0;
    bool operator==(const TablesImage&) const = default;
};
TablesImage CaptureTables();
void PrintTo(const TablesImage& image, std::ostream* out);

// The stored text of a description line, decoded.
QString DescriptionLineText(uint16_t line);
