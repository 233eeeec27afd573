// SPDX-License-Identifier: GPL-3.0-or-later
#include "foldersnapshot.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// Records everything below a folder in a map from relative path to entry, so that two snapshots
// can be compared without going back to the disk. The constructor starts Walk with an empty
// relative path; Walk stores a folder's own entry and then calls itself for what is inside.
// DifferencesFrom reads nothing but the two maps.
TFolderSnapshot::TFolderSnapshot(const QString& root) : root_(root) {
    Walk(root, QString());
}

void TFolderSnapshot::Walk(const QString& folder, const QString& relative) {
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + '/' + name;
        // Keys leave the root out: below "/t", the file "/t/a/b" gets the key "a/b", so snapshots
        // of different roots can be compared too.
        const QString key = relative.isEmpty() ? name : relative + '/' + name;
        TEntry entry;
#ifdef _WIN32
        const QFileInfo info(path);
        entry.Kind = info.isSymLink() ? "link" : info.isDir() ? "folder" : "file";
        entry.Size = quint64(info.size());
#else
        struct stat st {};
        // lstat describes a link itself, so a link to a folder is never walked and cannot lead
        // round in a circle. A name that has gone since the listing is skipped.
        if (lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        entry.Size = quint64(st.st_size);
        entry.Mode = quint32(st.st_mode & 07777);
        if (S_ISLNK(st.st_mode)) {
            entry.Kind = "link";
            char text[4096];
            // readlink adds no closing zero, so the length it returns has to go with the text.
            const ssize_t n = readlink(QFile::encodeName(path).constData(), text, sizeof text);
            if (n >= 0)
                entry.Content = QByteArray(text, int(n));
        } else if (S_ISDIR(st.st_mode)) {
            entry.Kind = "folder";
            entry.Size = 0; // a folder's size says nothing of its entries
        } else if (S_ISFIFO(st.st_mode)) {
            entry.Kind = "fifo";
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            entry.Kind = "device";
        } else if (S_ISSOCK(st.st_mode)) {
            entry.Kind = "socket";
        } else {
            entry.Kind = "file";
        }
#endif
        // Opening a fifo could block until something writes to it, so other kinds are not opened.
        // A file that cannot be read keeps empty content.
        if (entry.Kind == "file") {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                entry.Content = file.readAll();
        }
        entries_.insert(key, entry);
        if (entry.Kind == "folder")
            Walk(path, key);
    }
}

QStringList TFolderSnapshot::DifferencesFrom(const TFolderSnapshot& before) const {
    QStringList differences;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        const auto old = before.entries_.constFind(it.key());
        if (old == before.entries_.cend())
            differences << "new: " + it.key();
        else if (!(*old == *it))
            differences << "changed: " + it.key();
    }
    // The first loop goes through the later names, so the ones that exist only in the earlier
    // snapshot need a pass of their own.
    for (auto it = before.entries_.cbegin(); it != before.entries_.cend(); ++it)
        if (!entries_.contains(it.key()))
            differences << "gone: " + it.key();
    return differences;
}
