// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Everything below a folder as the system shows it without following links:
// each name's kind, size, access rights and link text, and the bytes of each
// regular file. Taken before and after an operation, it shows what changed
// anywhere below the folder: contents, names, new files, removed ones.
class TFolderSnapshot {
public:
    // Walks `root` (which may itself be missing); special files are recorded
    // by kind only and never opened.
    explicit TFolderSnapshot(const QString& root);

    // One line a difference ("changed: a/b", "new: c", "gone: d"), relative
    // to the root; empty when both hold the same.
    QStringList DifferencesFrom(const TFolderSnapshot& before) const;

private:
    struct TEntry {
        QString Kind; // "file", "folder", "link", "fifo", "device", "socket"
        quint64 Size = 0;
        quint32 Mode = 0;
        QByteArray Content; // a regular file's bytes, a link's text
        bool operator==(const TEntry&) const = default;
    };
    void Walk(const QString& folder, const QString& relative);

    QString root_;
    QMap<QString, TEntry> entries_;
};
