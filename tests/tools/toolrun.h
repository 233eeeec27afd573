#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What one run of the catalogue tool gave.
struct TToolRun {
    int Code = -1;
    QString Out;
    QString Err;
};

TToolRun RunTool(const QStringList& args);

// Every file below the folder, by its path relative to it, with its bytes.
QMap<QString, QByteArray> FilesBelow(const QString& folder);
