// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The poster files on disk: those of a catalogue folder, and those a folder of
// posters offers to an import or takes from an export. Such a file is opened
// without waiting and read only when it is a regular file of at most a
// picture's size, so that a FIFO, a device or a huge file in a poster's place
// never holds the tool up nor fills its memory.

// The names (with ".jpg") of the poster files in FOLDER/base/posters: the files
// whose names end in ".jpg", sorted; none when there is no such folder.
QStringList PosterFilesOnDisk(const QString& folder);

// What keeps a poster file from being read, for each caller to word its own
// way.
struct TPosterFileProblem {
    enum class EKind { None, CannotRead, Link, NoPlainFile, TooLarge };
    EKind Kind = EKind::None;
    int Error = 0;     // CannotRead: the errno value (ENOENT: there is no such file)
    unsigned Mode = 0; // NoPlainFile: the file's mode
    qint64 Size = 0;   // TooLarge: the file's size
};

// Reads the start of the poster file at PATH, at most `most` bytes, into
// `bytes`: a regular file itself (a link is refused, whatever it names) of at
// most the size of a picture the program reads, its kind told before it is
// opened. Kind None when it could be read.
TPosterFileProblem ReadPosterFile(const QString& path, qint64 most, QByteArray& bytes);

// A poster file that a folder of posters offers to a catalogue.
struct TOfferedPoster {
    QByteArray Bytes; // the whole file, when it may be copied
    QString Problem;  // else why not: "it is a link", "it is a FIFO", ...
};

// Reads the file as "import --posters DIR" takes one: a regular file itself (a
// link is refused, whatever it names), of at most the size of a picture the
// poster import reads, whose JPEG header decodes. A missing file is a problem
// too ("there is no such file or folder").
TOfferedPoster ReadOfferedPoster(const QString& path);

// Why the poster file FROM cannot be copied out to TO by CopyPosterFile: FROM
// is no regular file (a link to one counts as one), larger than a picture, or
// cannot be read, or TO is there already as anything but a file of the same
// bytes. A whole message naming the file ("PATH is a FIFO"); empty when the
// copy may go ahead, and `present` then says whether TO holds it already.
QString PosterCopyProblem(const QString& from, const QString& to, bool& present);

// Why the poster file FROM of the catalogue in FOLDER may not be copied out
// because of where it leads: it is a symbolic link whose chain ends outside
// FOLDER (and outside FOLDER/base, which may itself lead elsewhere), as a
// catalogue from elsewhere may link a poster to any file of the user's. A
// whole message naming the link and its end; empty otherwise.
QString PosterLinkOutProblem(const QString& from, const QString& folder);

// Copies FROM to the new file TO, a piece at a time; TO is never replaced. Exception naming the
// file and the cause in words; a copy cut short is taken away again.
void CopyPosterFile(const QString& from, const QString& to);
